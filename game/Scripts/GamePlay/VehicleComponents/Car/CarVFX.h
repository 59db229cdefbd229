#pragma once
// The car's own effects on top of the vehicle ones: exhaust smoke while the engine works, flames on
// back-fire and boost, a puff of exhaust while the engine starts, and engine smoke at three health levels.
#include "game/Scripts/GamePlay/VehicleComponents/VehicleVFX.h"

namespace crumple {

class CarController;

class CarVFX : public VehicleVFX {
    CRUMPLE_COMPONENT(CarVFX)
public:
    CarVFX() = default;
    CarVFX(const CarVFX& other)
        : VehicleVFX(other), ExhaustParticles(other.ExhaustParticles),
          BackFireParticles(other.BackFireParticles), BoostParticles(other.BoostParticles),
          EngineHealth75Particles(other.EngineHealth75Particles),
          EngineHealth50Particles(other.EngineHealth50Particles),
          EngineHealth25Particles(other.EngineHealth25Particles) {}

    // Authored.
    std::vector<Ref<ParticleSystem>> ExhaustParticles, BackFireParticles, BoostParticles;
    Ref<ParticleSystem> EngineHealth75Particles, EngineHealth50Particles, EngineHealth25Particles;

    static constexpr float MinEngineLoadForExhaust = 0.1f;

    CarController* Car() const { return _Car.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnChangeHealthEngine(float changeValue);
    void OnBackFire();
    void OnStartEngine(float startEngineDellay);

    static void Fields(FieldSet<CarVFX>& f);

private:
    Routine OnStartEngineCoroutine(float startEngineDellay);
    void EmitEach(const std::vector<Ref<ParticleSystem>>& effects);

    Ref<CarController> _Car;
};

} // namespace crumple
