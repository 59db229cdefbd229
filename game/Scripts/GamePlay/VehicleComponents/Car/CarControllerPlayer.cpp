// The car's entry points for the player: getting in and out.
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

void CarController::EnterInCar() {
    PlayerController* player = PlayerController::GetOrCreatePlayerController();
    if (!player) return;
    player->Initialize(this);
    player->CanExitFromCar = true;
}

void CarController::ExitFromCar() {
    if (PlayerController* player = PlayerController::Instance()) player->ExitFromCar();
}

} // namespace crumple
