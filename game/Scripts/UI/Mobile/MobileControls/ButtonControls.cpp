/*
 * Steers with two buttons that write fixed values and takes the other controls from the base
 * class. Init does the wiring; afterwards the button events drive the input directly, with no
 * per-frame update.
 */
#include "game/Scripts/UI/Mobile/MobileControls/ButtonControls.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ButtonControls)

void ButtonControls::Fields(FieldSet<ButtonControls>& f) {
    f.Add("AccelerationBtn", &ButtonControls::AccelerationBtn);
    f.Add("BrakeReverseBtn", &ButtonControls::BrakeReverseBtn);
    f.Add("LeftSteerBtn", &ButtonControls::LeftSteerBtn);
    f.Add("RightSteerBtn", &ButtonControls::RightSteerBtn);
    f.Add("HandBrakeBtn", &ButtonControls::HandBrakeBtn);
    f.Add("BoostBtn", &ButtonControls::BoostBtn);
}

void ButtonControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    WireHoldButtons(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
    // Builds a handler for one steering value, captured by copy because the parameter is gone by
    // the time the handler runs.
    auto steer = [this](float value) {
        return [this, value]() {
            if (auto* i = UserInput.get()) i->SetSteer(value);
        };
    };
    if (LeftSteerBtn) {
        LeftSteerBtn->OnPointerEnterAction.Add(steer(-1.0f));
        // Leaving a button centres the steering, so sliding from left to right gives -1, 0, 1 as
        // long as the exit arrives before the next enter.
        LeftSteerBtn->OnPointerExitAction.Add(steer(0.0f));
    }
    if (RightSteerBtn) {
        RightSteerBtn->OnPointerEnterAction.Add(steer(1.0f));
        RightSteerBtn->OnPointerExitAction.Add(steer(0.0f));
    }
}

} // namespace crumple
