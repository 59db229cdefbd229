#pragma once
// The root of one player's set of player-bound components (input, camera, HUD): binding it to a vehicle
// binds them all to it, marks the vehicle as the player's and moves the audio listener onto the car.
// Entering and leaving cars goes through it.
#include "engine/core/Action.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include <vector>

namespace crumple {

class GameObject;

class PlayerController : public InitializePlayer {
    CRUMPLE_COMPONENT(PlayerController)
public:
    // The two platform kinds the template choice distinguishes.
    enum class DeviceType { ConcoleOrPC = 0, Mobile = 1 };

    // Authored.
    std::vector<Ref<InitializePlayer>> InitializeObjects; // this player's input, camera and HUD
    bool NeedAddAudiolistinerToCar = true;

    // Leaving the car is allowed (set by entering a car).
    bool CanExitFromCar = false;
    // Raised after the player left a car, with that car.
    Action<CarController*> OnExitAction;

    static void Fields(FieldSet<PlayerController>& f);

    // The current player controller, process-wide (none once destroyed).
    static PlayerController* Instance() { return _Instance.get(); }
    // Instance when alive, else a new one from the platform's template (none, logged, without a template).
    static PlayerController* GetOrCreatePlayerController();
    // The platform's player-controller template object, or none.
    static GameObject* PlayerControllerTemplate();

    void Awake() override;
    void OnDestroy() override;
    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;

    void EnterInCar(CarController* car);
    void ExitFromCar();
    void SetWorldPos(Transform* targetPoint);

private:
    void InitializeComponents(VehicleController* vehicle);
    void UninitializeComponents();
    void AddListenerToCar();
    void RemoveListenerFromCar();

    static inline Ref<PlayerController> _Instance;
};

} // namespace crumple
