#pragma once
// CPU-simulated particles drawn as camera-facing billboards. Emission comes from a rate while playing and
// from explicit Emit calls (per-particle position, velocity, size, lifetime and colour). Play and Stop
// include child systems by default, like a layered effect (smoke + sparks) played as one.
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"
#include <cstdint>
#include <optional>
#include <vector>

namespace crumple {

enum class ParticleBlend { Alpha, Additive };
enum class ParticleSimulationSpace { Local, World };

struct Particle {
    Vector3 position; // in the system's simulation space
    Vector3 velocity;
    float startSize = 1.0f;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    Color startColor = Color::white();

    float age() const { return startLifetime - remainingLifetime; }
    float normalizedAge() const { return startLifetime > 0.0f ? age() / startLifetime : 1.0f; }
};

class ParticleSystem final : public Behaviour {
    CRUMPLE_COMPONENT(ParticleSystem)
public:
    // The most one system may hold, burst or emit per second: its pool is made up front, so a file asking
    // for ten million would take gigabytes before the first frame.
    static constexpr int kMaxParticles = 100000;

    // Settings every particle starts with.
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 2.0f;
        float startSpeed = 2.0f;
        float startSize = 0.5f;
        Color startColor = Color::white();
        float gravityModifier = 0.0f; // times 9.81 m/s² downwards
        float drag = 0.0f;            // per second, fraction of velocity lost
        int maxParticles = 1000;
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;

        static void Fields(FieldSet<MainModule>& f) {
            f.Add("duration", &MainModule::duration);
            f.Add("loop", &MainModule::loop);
            f.Add("playOnAwake", &MainModule::playOnAwake);
            f.Add("startLifetime", &MainModule::startLifetime);
            f.Add("startSpeed", &MainModule::startSpeed);
            f.Add("startSize", &MainModule::startSize);
            f.Add("startColor", &MainModule::startColor);
            f.Add("gravityModifier", &MainModule::gravityModifier);
            f.Add("drag", &MainModule::drag);
            f.Add("maxParticles", &MainModule::maxParticles, {0, kMaxParticles});
            f.Add("simulationSpace", &MainModule::simulationSpace);
        }
    };
    // Continuous emission while playing.
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f; // particles per second
        int burstCount = 0;         // emitted at once by every Play (sparks at each contact of a hit)

        static void Fields(FieldSet<EmissionModule>& f) {
            f.Add("enabled", &EmissionModule::enabled);
            f.Add("rateOverTime", &EmissionModule::rateOverTime, {0, kMaxParticles});
            f.Add("burstCount", &EmissionModule::burstCount, {0, kMaxParticles});
        }
    };
    // Cone around the object's forward (+Z) axis from which rate and plain Emit(count) particles start.
    struct ShapeModule {
        float angle = 25.0f; // half angle, degrees
        float radius = 0.1f;

        static void Fields(FieldSet<ShapeModule>& f) {
            f.Add("angle", &ShapeModule::angle);
            f.Add("radius", &ShapeModule::radius);
        }
    };
    // Per-particle overrides for Emit; unset fields come from the main settings and the shape.
    struct EmitParams {
        std::optional<Vector3> position; // in simulation space (world by default)
        std::optional<Vector3> velocity;
        std::optional<float> startSize;
        std::optional<float> startLifetime;
        std::optional<Color> startColor;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other) = default;
    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ParticleBlend blend = ParticleBlend::Alpha;
    float endSizeMultiplier = 1.0f; // size at the end of life relative to the start
    bool fadeOut = true;            // alpha falls to 0 over the lifetime
    TexturePtr texture;             // none: a soft round sprite

    static void Fields(FieldSet<ParticleSystem>& f) {
        f.Add("main", &ParticleSystem::main);
        f.Add("emission", &ParticleSystem::emission);
        f.Add("shape", &ParticleSystem::shape);
        f.Add("blend", &ParticleSystem::blend);
        f.Add("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
        f.Add("fadeOut", &ParticleSystem::fadeOut);
        f.Add("texture", &ParticleSystem::texture);
    }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true); // stops emitting; live particles finish their lives
    void Clear(bool withChildren = true);
    void Pause(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Still playing or still showing particles.
    bool IsEffectAlive() const { return playing_ || !particles_.empty(); }

    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    // Advances every particle and the rate emission by dt seconds (the frame update calls it).
    void Simulate(float dt);
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Position of a particle in world space.
    Vector3 WorldPosition(const Particle& p) const;
    float time() const { return time_; }

    // Current size and colour of a particle (size and alpha over its life).
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<ParticleSystem*> SelfAndChildren();
    // Room for every particle the system may hold, made once, so emitting never allocates.
    void ReservePool();
    void EmitOne(const EmitParams& params);
    float Random01();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    uint32_t rng_ = 0x9e3779b9u;
    RegistryLink link_;
};

} // namespace crumple
