#pragma once
// The car's lamps grouped by role. Lights the brake lamps while the car brakes and the reverse lamps while
// a reverse gear is engaged, toggles the headlights on request and blinks the turn signals or the hazard
// lights. A connected trailer's lighting (AdditionalLighting) repeats every command.
#include "engine/core/Action.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLightType.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/TurnsStates.h"
#include <vector>

namespace crumple {

class CarController;
class LightObject;
template <typename T> class FieldSet;

class CarLighting : public Behaviour {
    CRUMPLE_COMPONENT(CarLighting)
public:
    CarLighting() = default;
    // A copy takes the authored fields only: a clone sorts its own lamps.
    CarLighting(const CarLighting& other)
        : Behaviour(other), TurnsSwitchHalfRepeatTime(other.TurnsSwitchHalfRepeatTime) {}

    // Authored: seconds on and seconds off of a blink.
    float TurnsSwitchHalfRepeatTime = 0.5f;

    // Lamps by role, filled before the first frame.
    std::vector<Ref<LightObject>> MainLights, LeftTurnLights, RightTurnLights, BrakeLights, ReverseLights;

    // A group was switched: (role, on).
    Action<CarLightType, bool> OnSetActiveLight;

    CarController* Car() const { return _Car.get(); }
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const { return _AdditionalLighting.get(); }
    // Set by the trailer hook while a trailer is connected.
    void SetAdditionalLighting(CarLighting* lighting) { _AdditionalLighting = lighting; }

    bool InBrake() const { return _InBrake; }
    bool MainLightsIsOn() const { return _MainLightsIsOn; }
    TurnsStates CurrentTurnsState() const { return _CurrentTurnsState; }
    const std::vector<Ref<LightObject>>& ActiveTurns() const { return _ActiveTurns; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    void SwitchMainLights();
    void TurnsEnable(TurnsStates state);
    void TurnsDisable();
    void SetLights(CarLightType type, bool value);
    void SwithOffAllLights();

    static void Fields(FieldSet<CarLighting>& f);

private:
    void OnChangeGear(int gear);
    void SetActiveGroup(std::vector<Ref<LightObject>> CarLighting::*group, CarLightType type, bool value);
    void TurnsEnableHere(TurnsStates state);
    Routine TurnsSwitch(TurnsStates state);
    static void SwitchAll(const std::vector<Ref<LightObject>>& lamps, bool value);

    Ref<CarController> _Car;
    Ref<CarLighting> _AdditionalLighting;
    bool _InBrake = false;
    bool _MainLightsIsOn = false;
    RoutineHandle TurnsCotoutine;
    std::vector<Ref<LightObject>> _ActiveTurns;
    TurnsStates _CurrentTurnsState = TurnsStates::Off;
};

} // namespace crumple
