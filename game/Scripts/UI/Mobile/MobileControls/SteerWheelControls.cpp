/*
 * Feeds the value of an on-screen wheel to the player's input every frame, while the other
 * controls come from the hold buttons. The wheel computes its value in its own Update; this
 * component only copies the latest one.
 */
#include "game/Scripts/UI/Mobile/MobileControls/SteerWheelControls.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SteerWheelControls)

void SteerWheelControls::Fields(FieldSet<SteerWheelControls>& f) {
    f.Add("SteerWheelUI", &SteerWheelControls::SteerWheel);
    f.Add("AccelerationBtn", &SteerWheelControls::AccelerationBtn);
    f.Add("BrakeReverseBtn", &SteerWheelControls::BrakeReverseBtn);
    f.Add("HandBrakeBtn", &SteerWheelControls::HandBrakeBtn);
    f.Add("BoostBtn", &SteerWheelControls::BoostBtn);
}

void SteerWheelControls::Init(CarControllerInput* userInput) {
    BaseControls::Init(userInput);
    // The wheel needs the input too, since it reads the car's motion through it.
    if (SteerWheel) SteerWheel->Init(userInput);
    WireHoldButtons(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
}

void SteerWheelControls::Update() {
    if (UserInput && SteerWheel) UserInput->SetSteer(SteerWheel->HorizontalControl());
}

void SteerWheelControls::OnDisable() {
    if (UserInput) UserInput->SetSteer(0.0f);
}

} // namespace crumple
