#pragma once
// The tilt scheme: the device's sideways tilt steers (a dead zone around level, full lock at MaxAngle
// beyond it), counter-steering toward a forward drift unless the hand brake is held.
#include "game/Scripts/UI/Mobile/MobileControls/BaseControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/ButtonCustom.h"

namespace crumple {

class AccelerometerControls : public BaseControls {
    CRUMPLE_COMPONENT(AccelerometerControls)
public:
    static constexpr float DegreesPerG = 90.0f; // sideways acceleration read as tilt
    static constexpr float MinAssistSpeed = 1.0f;

    float DeadZone = 5.0f;
    float MaxAngle = 45.0f;
    float AccelerometerLerpSpeed = 500.0f;
    Ref<ButtonCustom> AccelerationBtn, BrakeReverseBtn, HandBrakeBtn, BoostBtn;

    static void Fields(FieldSet<AccelerometerControls>& f);
    void Init(CarControllerInput* userInput) override;
    void OnEnable() override;
    // Also lets go of the steering, so the next scheme starts straight.
    void OnDisable() override;
    void Update() override;

    float HorizontalAxis() const { return _HorizontalAxis; }
    // The steering target for a tilt (degrees) with the car's drift assist (degrees, 0 when none).
    float TargetFor(float tiltDegrees, float assistAngle) const;

private:
    float _HorizontalAxis = 0.0f;
};

} // namespace crumple
