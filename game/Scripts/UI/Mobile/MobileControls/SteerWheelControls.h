#pragma once
// The scheme with a steering wheel besides the hold buttons.
#include "game/Scripts/UI/Mobile/MobileControls/BaseControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/ButtonCustom.h"
#include "game/Scripts/UI/Mobile/MobileControls/SteerWheelUI.h"

namespace crumple {

class SteerWheelControls : public BaseControls {
    CRUMPLE_COMPONENT(SteerWheelControls)
public:
    Ref<SteerWheelUI> SteerWheel; // JSON "SteerWheelUI"
    Ref<ButtonCustom> AccelerationBtn, BrakeReverseBtn, HandBrakeBtn, BoostBtn;

    static void Fields(FieldSet<SteerWheelControls>& f);
    void Init(CarControllerInput* userInput) override;
    void Update() override;
    // A scheme switched away from leaves the car steering straight, not at its last wheel angle.
    void OnDisable() override;
};

} // namespace crumple
