/*
 * Keeps the vehicle binding that derived player components build on, and switches the game object
 * on and off with it.
 */
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {

void InitializePlayer::Fields(FieldSet<InitializePlayer>& f) {
    f.Add("TargetVehicle", &InitializePlayer::TargetVehicle);
}

void InitializePlayer::Start() {
    // A component already bound by a direct Initialize call keeps that vehicle instead of
    // switching to TargetVehicle.
    if (_IsInitialized) return;
    if (TargetVehicle) {
        Initialize(TargetVehicle.get());
        return;
    }
    gameObject()->SetActive(false);
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
    // The virtual call runs the derived class's cleanup while the old vehicle is still set. It
    // also deactivates the object, so activation must follow it.
    if (_IsInitialized) Uninitialize();
    gameObject()->SetActive(true);
    _Vehicle = vehicle;
    // For a vehicle that is not a car the cast gives null, so Car() is empty while Vehicle() is
    // set.
    _Car = dynamic_cast<CarController*>(vehicle);
    _IsInitialized = vehicle != nullptr;
    if (!vehicle) {
        Log::Error("Error initialize player: Car is null");
        return false;
    }
    return true;
}

void InitializePlayer::Uninitialize() {
    _Vehicle.reset();
    _Car.reset();
    _IsInitialized = false;
    gameObject()->SetActive(false);
}

::crumple::GameController* InitializePlayer::GameController() const {
    return ::crumple::GameController::Instance();
}

} // namespace crumple
