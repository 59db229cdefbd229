/*
 * Binds the player to a vehicle and passes that binding on to the components listed in
 * InitializeObjects. Initialize sets the base binding first, then the components, the vehicle's
 * player flag and the audio listener; Uninitialize undoes this. Entering and leaving a car both go
 * through this pair. A shared instance is set by Awake or created on demand from a
 * platform-specific template.
 */
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleSFX.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PlayerController)

void PlayerController::Fields(FieldSet<PlayerController>& f) {
    f.Base<InitializePlayer>();
    f.Add("InitializeObjects", &PlayerController::InitializeObjects);
    f.Add("NeedAddAudiolistinerToCar", &PlayerController::NeedAddAudiolistinerToCar);
    f.Add("CanExitFromCar", &PlayerController::CanExitFromCar);
}

GameObject* PlayerController::PlayerControllerTemplate() {
    // The platform decides which of the two templates is used; when that one is unset the error
    // names it and the other is not tried.
    bool mobile = GameSettings::IsMobilePlatform();
    const auto& settings = B::ResourcesSettings();
    GameObject* prefab =
        (mobile ? settings.PlayerControllerPrefab_ForMobile : settings.PlayerControllerPrefab).get();
    if (!prefab)
        Log::Error(mobile ? "ResourcesSettings has no PlayerControllerPrefab_ForMobile template"
                          : "ResourcesSettings has no PlayerControllerPrefab template");
    return prefab;
}

PlayerController* PlayerController::GetOrCreatePlayerController() {
    // An existing instance is returned as it is; only without one is a template copied.
    if (_Instance) return _Instance.get();
    GameObject* prefab = PlayerControllerTemplate();
    if (!prefab) return nullptr;
    GameObject* created = Instantiate(*prefab);
    PlayerController* player = created ? created->GetComponent<PlayerController>() : nullptr;
    if (!player) {
        Log::Error("The player controller template has no PlayerController");
        return nullptr;
    }
    _Instance = player;
    return player;
}

void PlayerController::Awake() {
    _Instance = this;
}

void PlayerController::OnDestroy() {
    // Destruction does not go through Uninitialize here, so the player flag is cleared on a
    // vehicle that is still bound.
    if (Vehicle()) Vehicle()->SetIsPlayerVehicle(false);
}

bool PlayerController::Initialize(VehicleController* vehicle) {
    // When a vehicle is already bound, the base call first runs the Uninitialize override below,
    // so the old car's engine stops and its flag clears before the new vehicle is set. A null
    // vehicle fails here, and the whole player object is destroyed.
    if (!InitializePlayer::Initialize(vehicle)) {
        Destroy(gameObject());
        return false;
    }
    InitializeComponents(vehicle);
    vehicle->SetIsPlayerVehicle(true);
    AddListenerToCar();
    return true;
}

void PlayerController::Uninitialize() {
    // The listener and engine steps apply only to cars; for another kind of vehicle Car() is null
    // and just the flag is cleared.
    if (CarController* car = Car()) {
        RemoveListenerFromCar();
        car->StopEngine();
    }
    if (VehicleController* vehicle = Vehicle()) vehicle->SetIsPlayerVehicle(false);
    // The base call clears Vehicle() and Car(), so everything that needs them has to happen above.
    InitializePlayer::Uninitialize();
    UninitializeComponents();
}

void PlayerController::InitializeComponents(VehicleController* vehicle) {
    // Empty entries in the list are skipped, and the components are bound in list order.
    for (const Ref<InitializePlayer>& component : InitializeObjects)
        if (component) component->Initialize(vehicle);
}

void PlayerController::UninitializeComponents() {
    for (const Ref<InitializePlayer>& component : InitializeObjects)
        if (component) component->Uninitialize();
}

// The listener follows the car's sound object while the player drives it; a car without a sound component
// keeps none.
void PlayerController::AddListenerToCar() {
    CarController* car = Car();
    if (!car || !NeedAddAudiolistinerToCar) return;
    if (auto* sfx = car->VehicleSFX()) sfx->AddStudioListiner();
}

void PlayerController::RemoveListenerFromCar() {
    CarController* car = Car();
    // Tests the same setting as AddListenerToCar, so changing it while a car is bound would leave
    // the two calls unpaired.
    if (!car || !NeedAddAudiolistinerToCar) return;
    if (auto* sfx = car->VehicleSFX()) sfx->RemoveStudioListiner();
}

void PlayerController::EnterInCar(CarController* car) {
    Initialize(car);
    CanExitFromCar = true;
}

void PlayerController::ExitFromCar() {
    if (!CanExitFromCar) return;
    // Uninitialize clears Car(), so the reference is kept here to tell the exit action which car
    // was left. The action runs once the player is already unbound.
    Ref<CarController> car = Car();
    Uninitialize();
    ActionExtentions::SafeInvoke(OnExitAction, car.get());
}

void PlayerController::SetWorldPos(Transform* targetPoint) {
    if (!targetPoint) return;
    transform()->SetPositionAndRotation(targetPoint->position(), targetPoint->rotation());
}

} // namespace crumple
