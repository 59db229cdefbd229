/*
 * Drives the car's particle effects in two ways. Update emits exhaust and boost particles frame by
 * frame from the car's current state, while handlers hooked up in Awake react to engine damage,
 * back-fire and engine start. The handlers and Update reach the car through _Car, which Awake
 * fills by narrowing the vehicle found by the base class. OnDestroy undoes the subscriptions.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarVFX.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CarVFX)

void CarVFX::Fields(FieldSet<CarVFX>& f) {
    f.Base<VehicleVFX>();
    f.Add("ExhaustParticles", &CarVFX::ExhaustParticles);
    f.Add("BackFireParticles", &CarVFX::BackFireParticles);
    f.Add("BoostParticles", &CarVFX::BoostParticles);
    f.Add("EngineHealth75Particles", &CarVFX::EngineHealth75Particles);
    f.Add("EngineHealth50Particles", &CarVFX::EngineHealth50Particles);
    f.Add("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
}

// Stopping early leaves _Car null, which Update, OnDestroy and the health handler each test before
// using the car. The smoke objects start hidden and stay so until the first health change.
void CarVFX::Awake() {
    Behaviour::Awake();
    if (!SetUp()) return;
    _Car = dynamic_cast<CarController*>(_Vehicle.get());
    if (!_Car) {
        Log::Error("[{0}] VehicleVFX without VehicleController in parent", name());
        SetEnabled(false);
        return;
    }
    for (const Ref<ParticleSystem>* smoke :
         {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
        if (*smoke) (*smoke)->gameObject()->SetActive(false);
    if (DamageableObject* engine = _Car->EngineDamageableObject.get())
        engine->OnChangeHealthAction.Add(this, &CarVFX::OnChangeHealthEngine);
    _Car->BackFireAction.Add(this, &CarVFX::OnBackFire);
    _Car->OnStartEngineAction.Add(this, &CarVFX::OnStartEngine);
}

// Handlers go while the car can still be reached; an engine part or car that is already gone is
// skipped.
void CarVFX::OnDestroy() {
    if (CarController* car = _Car.get()) {
        if (DamageableObject* engine = car->EngineDamageableObject.get())
            engine->OnChangeHealthAction.Remove(this, &CarVFX::OnChangeHealthEngine);
        car->BackFireAction.Remove(this, &CarVFX::OnBackFire);
        car->OnStartEngineAction.Remove(this, &CarVFX::OnStartEngine);
    }
    VehicleVFX::OnDestroy();
}

void CarVFX::EmitEach(const std::vector<Ref<ParticleSystem>>& effects) {
    for (const Ref<ParticleSystem>& effect : effects)
        if (effect) EmitOne(*effect);
}

void CarVFX::Update() {
    VehicleVFX::Update();
    CarController* car = _Car.get();
    if (!car) return;
    if (car->EngineLoad() >= MinEngineLoadForExhaust) EmitEach(ExhaustParticles);
    if (car->InBoost() && car->CurrentAcceleration() > 0.0f) EmitEach(BoostParticles);
}

// The argument is ignored and the health share read afresh. The 75 smoke gives way to the 50
// smoke, but the 25 smoke adds to it: 0.6 shows the first alone, 0.2 shows the other two together.
void CarVFX::OnChangeHealthEngine(float) {
    CarController* car = _Car.get();
    DamageableObject* engine = car ? car->EngineDamageableObject.get() : nullptr;
    if (!engine) return;
    float h = engine->HealthPercent();
    auto show = [](const Ref<ParticleSystem>& smoke, bool value) {
        if (smoke) smoke->gameObject()->SetActive(value);
    };
    show(EngineHealth75Particles, h > 0.5f && h <= 0.75f);
    show(EngineHealth50Particles, h <= 0.5f);
    show(EngineHealth25Particles, h <= 0.25f);
}

void CarVFX::OnBackFire() {
    EmitEach(BackFireParticles);
}

void CarVFX::OnStartEngine(float startEngineDellay) {
    if (ExhaustParticles.empty()) return;
    StartRoutine(OnStartEngineCoroutine(startEngineDellay));
}

// With a delay of 1 s it waits 0.5 s, then emits each frame until the frame times add up to 0.5 s.
// A zero delay emits nothing.
Routine CarVFX::OnStartEngineCoroutine(float startEngineDellay) {
    // The puff fills the second half of the start delay.
    co_await WaitForSeconds(startEngineDellay * 0.5f);
    float timer = startEngineDellay * 0.5f;
    while (timer > 0.0f) {
        EmitEach(ExhaustParticles);
        co_await WaitForNextFrame();
        timer -= Time::deltaTime();
    }
}

} // namespace crumple
