/*
 * Links on-screen buttons to the player's input for the schemes derived from it. Init stores the
 * input, and WireHoldButtons attaches handlers that write a value when a button is engaged and the
 * neutral value when it is let go. A null button is skipped, so a scheme may leave some out.
 */
#include "game/Scripts/UI/Mobile/MobileControls/BaseControls.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/UI/Mobile/MobileControls/ButtonCustom.h"

namespace crumple {

void BaseControls::Init(CarControllerInput* userInput) {
    UserInput = userInput;
}

void BaseControls::WireHoldButtons(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                                   ButtonCustom* boost) {
    // The input is looked up when an event fires, not when it is wired, so a later change of
    // UserInput takes effect and a null one is ignored.
    auto input = [this]() { return UserInput.get(); };
    if (acceleration) {
        acceleration->OnPointerDownAction.Add([input]() { if (auto* i = input()) i->SetAcceleration(1.0f); });
        acceleration->OnPointerUpAction.Add([input]() { if (auto* i = input()) i->SetAcceleration(0.0f); });
    }
    if (brakeReverse) {
        brakeReverse->OnPointerDownAction.Add([input]() { if (auto* i = input()) i->SetBrakeReverse(1.0f); });
        brakeReverse->OnPointerUpAction.Add([input]() { if (auto* i = input()) i->SetBrakeReverse(0.0f); });
    }
    if (handBrake) {
        handBrake->OnPointerEnterAction.Add([input]() { if (auto* i = input()) i->SetHandBrake(true); });
        handBrake->OnPointerExitAction.Add([input]() { if (auto* i = input()) i->SetHandBrake(false); });
    }
    if (boost) {
        boost->OnPointerEnterAction.Add([input]() { if (auto* i = input()) i->SetBoost(true); });
        boost->OnPointerExitAction.Add([input]() { if (auto* i = input()) i->SetBoost(false); });
    }
}

} // namespace crumple
