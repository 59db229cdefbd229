#pragma once
// Base of every player-bound component (the player's input, camera, HUD and the player controller): bound
// to one vehicle at a time, and inactive while unbound.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class VehicleController;
class CarController;
class GameController;

class InitializePlayer : public Behaviour {
public:
    InitializePlayer() = default;
    InitializePlayer(const InitializePlayer& other) = default;

    // Authored: the vehicle to bind to before the first frame; may be empty.
    Ref<VehicleController> TargetVehicle;

    static void Fields(FieldSet<InitializePlayer>& f);

    // Binds to TargetVehicle, or waits inactive until someone binds this component.
    void Start() override;
    // Unbinds a previous vehicle first; false (logged) when there is no vehicle.
    virtual bool Initialize(VehicleController* vehicle);
    virtual void Uninitialize();

    VehicleController* Vehicle() const { return _Vehicle.get(); }
    // The bound vehicle when it is a car, else none.
    CarController* Car() const { return _Car.get(); }
    bool IsInitialized() const { return _IsInitialized; }
    // The scene's game controller, or none.
    ::crumple::GameController* GameController() const;

private:
    Ref<VehicleController> _Vehicle;
    Ref<CarController> _Car;
    bool _IsInitialized = false;
};

} // namespace crumple
