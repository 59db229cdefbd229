#pragma once
// The scheme with left and right steering buttons besides the hold buttons.
#include "game/Scripts/UI/Mobile/MobileControls/BaseControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/ButtonCustom.h"

namespace crumple {

class ButtonControls : public BaseControls {
    CRUMPLE_COMPONENT(ButtonControls)
public:
    Ref<ButtonCustom> AccelerationBtn, BrakeReverseBtn, LeftSteerBtn, RightSteerBtn, HandBrakeBtn, BoostBtn;

    static void Fields(FieldSet<ButtonControls>& f);
    void Init(CarControllerInput* userInput) override;
};

} // namespace crumple
