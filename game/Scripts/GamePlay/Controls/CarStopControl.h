#pragma once
// The control source of a car whose level has been won or lost: throttle and wheel let go, the foot brake
// held while it still rolls forward (ABS keeps it straight; locked rear wheels would stop it later), then
// the hand brake. Installed on the player's car at the level's end, so the car comes to rest under the end
// panel whatever the player still presses.
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"

namespace crumple {

class CarController;

class CarStopControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(CarStopControl)
public:
    // Below this (m/s) the foot brake lets go: held at a standstill it would select reverse and drive back.
    static constexpr float FootBrakeSpeed = 0.5f;

    // Adds the control to `car` (once) and makes it the car's control source.
    static CarStopControl& StopCar(CarController& car);

    CarControls Controls() const override;

private:
    Ref<CarController> car_;
};

} // namespace crumple
