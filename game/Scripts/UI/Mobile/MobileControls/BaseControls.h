#pragma once
// Base of the on-screen control schemes: each writes the player's input through its setters.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class CarControllerInput;
class ButtonCustom;

class BaseControls : public Behaviour {
public:
    Ref<CarControllerInput> UserInput;

    virtual void Init(CarControllerInput* userInput);

protected:
    // The hold buttons every scheme has: throttle and brake on press and release, hand brake and boost
    // while a finger is on them (so a finger can slide from one to the other).
    void WireHoldButtons(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                         ButtonCustom* boost);
};

} // namespace crumple
