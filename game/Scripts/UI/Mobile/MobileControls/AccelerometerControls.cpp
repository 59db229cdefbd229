/*
 * Turns device tilt into steering and leaves throttle, brakes and boost to the shared hold
 * buttons. Each frame Update scales the sideways acceleration to degrees, lets TargetFor turn it
 * into a target from -1 to 1, and eases the stored axis towards that before handing it to the
 * input.
 */
#include "game/Scripts/UI/Mobile/MobileControls/AccelerometerControls.h"
#include "engine/core/Mathf.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AccelerometerControls)

void AccelerometerControls::Fields(FieldSet<AccelerometerControls>& f) {
    f.Add("DeadZone", &AccelerometerControls::DeadZone);
    f.Add("MaxAngle", &AccelerometerControls::MaxAngle);
    f.Add("AccelerometerLerpSpeed", &AccelerometerControls::AccelerometerLerpSpeed);
    f.Add("AccelerationBtn", &AccelerometerControls::AccelerationBtn);
    f.Add("BrakeReverseBtn", &AccelerometerControls::BrakeReverseBtn);
    f.Add("HandBrakeBtn", &AccelerometerControls::HandBrakeBtn);
    f.Add("BoostBtn", &AccelerometerControls::BoostBtn);
}

void AccelerometerControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    WireHoldButtons(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
}

void AccelerometerControls::OnEnable() {
    InputHelper::EnableAccelerometer();
}

void AccelerometerControls::OnDisable() {
    InputHelper::DisableAccelerometer();
    _HorizontalAxis = 0.0f;
    if (UserInput) UserInput->SetSteer(0.0f);
}

// With the defaults, a 25 degree tilt loses the 5 degree dead zone and 20 / 45 * 90 gives 40
// degrees, so the result is about 0.44 without assist. Full lock needs 50 degrees of tilt.
float AccelerometerControls::TargetFor(float a, float assistAngle) const {
    float angle = 0.0f;
    if (std::fabs(a) > DeadZone) {
        // Taking the dead zone off makes steering grow from 0 at its edge instead of jumping.
        a += a > 0.0f ? -DeadZone : DeadZone;
        angle = Mathf::Clamp(MaxAngle != 0.0f ? a / MaxAngle : 0.0f, -1.0f, 1.0f) * 90.0f;
    }
    return Mathf::Clamp((angle + assistAngle) / 90.0f, -1.0f, 1.0f);
}

void AccelerometerControls::Update() {
    float tilt = InputHelper::GetAccelerometerData().x * DegreesPerG;
    CarController* car = UserInput ? UserInput->Car() : nullptr;
    bool assist = car && !car->InHandBrake() && car->VehicleDirection() >= 0 && car->CurrentSpeed() > MinAssistSpeed;
    float target = TargetFor(tilt, assist ? car->VelocityAngle() : 0.0f);
    // The factor is capped at 1 so a long frame cannot overshoot the target; at the default speed
    // of 500, a frame of 2 ms or more reaches it at once.
    _HorizontalAxis += (target - _HorizontalAxis) * Mathf::Clamp(Time::deltaTime() * AccelerometerLerpSpeed, 0.0f, 1.0f);
    if (UserInput) UserInput->SetSteer(_HorizontalAxis);
}

} // namespace crumple
