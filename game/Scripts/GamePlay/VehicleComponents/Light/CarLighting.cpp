/*
 * Sorts the lamps below this object into groups by role and switches them by group. Reverse lamps
 * follow the car's gear event, brake lamps are polled in Update, and main lamps and turn signals
 * change on request. Commands also pass along the chain of AdditionalLighting links, so a towed
 * trailer shows the same signals. Turn signals blink in a coroutine, with _CurrentTurnsState and
 * _ActiveTurns recording what is running.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CarLighting)

void CarLighting::Fields(FieldSet<CarLighting>& f) {
    // The lamp groups are not registered because Start fills them from the children.
    f.Add("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime);
}

void CarLighting::Start() {
    Behaviour::Start();
    for (LightObject* lamp : GetComponentsInChildren<LightObject>()) {
        switch (lamp->CarLightType) {
        case CarLightType::Main:
            MainLights.push_back(lamp);
            break;
        case CarLightType::Brake:
            BrakeLights.push_back(lamp);
            break;
        case CarLightType::TurnLeft:
            LeftTurnLights.push_back(lamp);
            break;
        case CarLightType::TurnRight:
            RightTurnLights.push_back(lamp);
            break;
        case CarLightType::Reverse:
            ReverseLights.push_back(lamp);
            break;
        // The alarm has no group of its own; it blinks the left and right turn lamps together.
        case CarLightType::Alarm:
            break; // never driven by the car
        }
    }
    SetCar(GetComponent<CarController>());
    for (auto* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
        for (const Ref<LightObject>& lamp : *group)
            if (lamp) lamp->TryInitSoftSwitch();
}

// Moves the gear subscription from the old car to the new one. Reverse lamps are put out on the
// way, since the old car's gear changes will no longer arrive to do it. Null detaches without
// attaching.
void CarLighting::SetCar(CarController* car) {
    if (CarController* old = _Car.get()) {
        old->OnChangeGearAction.Remove(this, &CarLighting::OnChangeGear);
        SetActiveReverse(false);
    }
    _Car = car;
    if (car) car->OnChangeGearAction.Add(this, &CarLighting::OnChangeGear);
}

void CarLighting::OnDestroy() {
    if (CarController* car = _Car.get()) car->OnChangeGearAction.Remove(this, &CarLighting::OnChangeGear);
    Behaviour::OnDestroy();
}

// Negative gears are reverse; neutral and forward gears put the lamps out.
void CarLighting::OnChangeGear(int gear) {
    SetActiveReverse(gear < 0);
}

// Acts only when braking starts or ends, so lamps and listeners are not called every frame.
// Without a car the brake counts as released, which puts lit lamps out on the next update.
void CarLighting::Update() {
    CarController* car = _Car.get();
    bool inBrake = car && car->CurrentBrake() > 0.0f;
    if (inBrake == _InBrake) return;
    _InBrake = inBrake;
    SetActiveBrake(inBrake);
}

void CarLighting::SwitchAll(const std::vector<Ref<LightObject>>& lamps, bool value) {
    for (const Ref<LightObject>& lamp : lamps)
        if (lamp) lamp->Switch(value, false);
}

// The group is a pointer to member, so one walk picks the matching lamps in each lighting of the
// chain. Every link raises its own event, even if its group is empty.
void CarLighting::SetActiveGroup(std::vector<Ref<LightObject>> CarLighting::*group, CarLightType type,
                                 bool value) {
    // Along the chain: the car first, then its trailer, then the trailer's trailer.
    for (CarLighting* l = this; l; l = l->AdditionalLighting()) {
        SwitchAll(l->*group, value);
        ActionExtentions::SafeInvoke(l->OnSetActiveLight, type, value);
        // A lighting linked to itself would otherwise keep this loop running forever.
        if (l->AdditionalLighting() == this) break;
    }
}

void CarLighting::SetActiveMainLights(bool value) {
    SetActiveGroup(&CarLighting::MainLights, CarLightType::Main, value);
}

void CarLighting::SetActiveBrake(bool value) {
    SetActiveGroup(&CarLighting::BrakeLights, CarLightType::Brake, value);
}

void CarLighting::SetActiveReverse(bool value) {
    SetActiveGroup(&CarLighting::ReverseLights, CarLightType::Reverse, value);
}

// Without main lamps of its own the car ignores the command, and the remembered state stays as it
// was.
void CarLighting::SwitchMainLights() {
    if (MainLights.empty()) return;
    _MainLightsIsOn = !_MainLightsIsOn;
    SetActiveMainLights(_MainLightsIsOn);
}

// The coroutine may be stopped in its lit half, so the lamps it was blinking are put out here.
// Safe to call when nothing is blinking.
void CarLighting::TurnsDisable() {
    if (TurnsCotoutine) StopRoutine(TurnsCotoutine);
    TurnsCotoutine = {};
    SwitchAll(_ActiveTurns, false);
}

// Each lighting in the chain compares the command with its own current state, so the toggle is
// decided link by link.
void CarLighting::TurnsEnable(TurnsStates state) {
    for (CarLighting* l = this; l; l = l->AdditionalLighting()) {
        l->TurnsEnableHere(state);
        if (l->AdditionalLighting() == this) break;
    }
}

// The old blinking stops first in every case, before _ActiveTurns is refilled for another signal;
// otherwise lamps of the old side could stay lit.
void CarLighting::TurnsEnableHere(TurnsStates state) {
    TurnsDisable();
    if (state == _CurrentTurnsState) {
        // The same command again turns the signal off.
        switch (state) {
        case TurnsStates::Left:
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
            break;
        case TurnsStates::Right:
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
            break;
        case TurnsStates::Alarm:
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Alarm, false);
            break;
        case TurnsStates::Off:
            break;
        }
        _CurrentTurnsState = TurnsStates::Off;
        return;
    }
    _CurrentTurnsState = state;
    TurnsCotoutine = StartRoutine(TurnsSwitch(state));
}

// Copies the lamps to blink into _ActiveTurns, where TurnsDisable finds them later, and announces
// the signal once rather than at every blink.
Routine CarLighting::TurnsSwitch(TurnsStates state) {
    _ActiveTurns.clear();
    switch (state) {
    case TurnsStates::Alarm:
        _ActiveTurns = LeftTurnLights;
        _ActiveTurns.insert(_ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Alarm, true);
        break;
    case TurnsStates::Right:
        _ActiveTurns = RightTurnLights;
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
        break;
    case TurnsStates::Left:
        _ActiveTurns = LeftTurnLights;
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
        break;
    case TurnsStates::Off:
        break;
    }
    // Never ends by itself; TurnsDisable stops it. A full blink takes twice the half time: 0.4 s
    // would give 0.8 s from one lighting-up to the next.
    while (true) {
        SwitchAll(_ActiveTurns, true);
        co_await WaitForSeconds(TurnsSwitchHalfRepeatTime);
        SwitchAll(_ActiveTurns, false);
        co_await WaitForSeconds(TurnsSwitchHalfRepeatTime);
    }
}

// Main, brake and reverse lamps are set directly, while the turn roles and the alarm go through
// the blinking states.
void CarLighting::SetLights(CarLightType type, bool value) {
    switch (type) {
    case CarLightType::Main:
        SetActiveMainLights(value);
        break;
    case CarLightType::Brake:
        SetActiveBrake(value);
        break;
    case CarLightType::Reverse:
        SetActiveReverse(value);
        break;
    case CarLightType::TurnLeft:
        TurnsEnable(value ? TurnsStates::Left : TurnsStates::Off);
        break;
    case CarLightType::TurnRight:
        TurnsEnable(value ? TurnsStates::Right : TurnsStates::Off);
        break;
    case CarLightType::Alarm:
        TurnsEnable(value ? TurnsStates::Alarm : TurnsStates::Off);
        break;
    }
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

} // namespace crumple
