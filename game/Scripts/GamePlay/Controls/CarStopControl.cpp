/*
 * Brakes a car to rest by standing in as its control source: StopCar reuses or adds the component,
 * and Controls then picks the brake afresh from gear and speed on every call.
 */
#include "game/Scripts/GamePlay/Controls/CarStopControl.h"
#include "engine/scene/GameObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

CarStopControl& CarStopControl::StopCar(CarController& car) {
    auto* stop = car.GetComponent<CarStopControl>();
    if (!stop) stop = car.gameObject()->AddComponent<CarStopControl>();
    stop->car_ = &car;
    car.SetCarControl(stop);
    return *stop;
}

CarControls CarStopControl::Controls() const {
    CarControls controls;
    const CarController* car = car_.get();
    // Outside a forward gear the pedal would act as reverse throttle, so the hand brake takes over
    // at any speed.
    if (car && car->CurrentGear() > 0 && car->CurrentSpeed() > FootBrakeSpeed)
        controls.BrakeReverse = 1.0f;
    else
        controls.HandBrake = true;
    return controls;
}

} // namespace crumple
