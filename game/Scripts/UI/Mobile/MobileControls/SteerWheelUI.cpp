/*
 * Turns a finger's movement around a wheel into a steering value from -1 to 1. A press records
 * where the finger is relative to the centre; each Update then adds the angle swept since the
 * previous frame or, with no press, runs the wheel back at a fixed speed. The stored angle
 * survives a release, so the return starts from it.
 */
#include "game/Scripts/UI/Mobile/MobileControls/SteerWheelUI.h"
#include "engine/core/Mathf.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SteerWheelUI)

void SteerWheelUI::Fields(FieldSet<SteerWheelUI>& f) {
    f.Add("MaxSteerWheelAngle", &SteerWheelUI::MaxSteerWheelAngle);
    f.Add("SteerWheelToDefaultSpeed", &SteerWheelUI::SteerWheelToDefaultSpeed);
    f.Add("UserInput", &SteerWheelUI::UserInput);
}

void SteerWheelUI::Init(CarControllerInput* userInput) {
    UserInput = userInput;
}

Vector2 SteerWheelUI::Centre() const {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->screenPivot() : Vector2();
}

void SteerWheelUI::OnPointerDown(const PointerEventData& e) {
    _WheelIsPressed = true;
    // Starting from the touch itself keeps the wheel from jumping when it is grabbed.
    _PrevTouchPos = Centre() - e.position;
}

void SteerWheelUI::OnPointerUp(const PointerEventData&) {
    _WheelIsPressed = false;
}

void SteerWheelUI::OnDisable() {
    _WheelIsPressed = false;
}

void SteerWheelUI::Update() {
    CarController* car = UserInput ? UserInput->Car() : nullptr;
    bool assist = car && car->VehicleDirection() >= 0 && car->CurrentSpeed() > MinAssistSpeed;
    float v = car ? car->VelocityAngle() / 90.0f : 0.0f;
    if (_WheelIsPressed) {
        Vector2 centre = Centre();
        Vector2 cur = centre - InputHelper::GetNearestTouchPosition(centre);
        float delta = 0.0f;
        float lengths = std::sqrt(_PrevTouchPos.sqrMagnitude() * cur.sqrMagnitude());
        // A touch on the centre has no direction, so delta stays 0 and the division by a zero
        // length is avoided.
        if (lengths >= 1e-15f) {
            // Rounding can push the cosine just past 1, where acos returns NaN.
            float cosine = Mathf::Clamp(Vector2::Dot(_PrevTouchPos, cur) / lengths, -1.0f, 1.0f);
            delta = std::acos(cosine) * Mathf::Rad2Deg;
            // acos gives only the size of the angle; the sign of the cross product gives its
            // direction. From (1, 0) to (0, 1) the cosine is 0 and the cross is 1, so delta is
            // +90.
            float cross = _PrevTouchPos.x * cur.y - _PrevTouchPos.y * cur.x;
            if (cross < 0.0f) delta = -delta;
        }
        _CurrentSteerAngle = Mathf::Clamp(_CurrentSteerAngle + delta, -MaxSteerWheelAngle, MaxSteerWheelAngle);
        _PrevTouchPos = cur;
    } else {
        float target = assist ? v * MaxSteerWheelAngle : 0.0f;
        _CurrentSteerAngle = Mathf::MoveTowards(_CurrentSteerAngle, target, SteerWheelToDefaultSpeed * Time::deltaTime());
    }
    transform()->SetLocalRotation(Quaternion::Euler(0, 0, _CurrentSteerAngle));
    // The sign flips: with a 180 degree limit, an angle of -90 gives 0.5. A zero limit gives 0
    // instead of a division by zero.
    float full = MaxSteerWheelAngle != 0.0f ? -_CurrentSteerAngle / MaxSteerWheelAngle : 0.0f;
    _HorizontalControl = Mathf::Clamp(full + (assist ? v : 0.0f), -1.0f, 1.0f);
}

} // namespace crumple
