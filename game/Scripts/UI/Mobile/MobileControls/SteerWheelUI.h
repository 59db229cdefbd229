#pragma once
// The on-screen steering wheel: turned by the finger that holds it (the angle the finger sweeps around the
// wheel's centre), limited to full lock, and returning to straight (or, when the car drifts forward, to
// the drift angle) when let go.
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/PointerEvents.h"

namespace crumple {

class CarControllerInput;

class SteerWheelUI : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
    CRUMPLE_COMPONENT(SteerWheelUI)
public:
    static constexpr float MinAssistSpeed = 1.0f; // m/s

    float MaxSteerWheelAngle = 180.0f;       // degrees at full lock
    float SteerWheelToDefaultSpeed = 360.0f; // degrees per second when released
    Ref<CarControllerInput> UserInput;

    static void Fields(FieldSet<SteerWheelUI>& f);

    void Init(CarControllerInput* userInput);
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    void Update() override;

    float HorizontalControl() const { return _HorizontalControl; }
    float CurrentSteerAngle() const { return _CurrentSteerAngle; }
    bool WheelIsPressed() const { return _WheelIsPressed; }

private:
    Vector2 Centre() const;

    float _HorizontalControl = 0.0f;
    float _CurrentSteerAngle = 0.0f;
    bool _WheelIsPressed = false;
    Vector2 _PrevTouchPos;
};

} // namespace crumple
