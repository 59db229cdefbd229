/*
 * Simulates particles and emits new ones, with Update driving one Simulate step per frame. A step
 * moves and ages the live particles, drops the expired ones, then turns the emission rate into
 * Emit calls. Every emission path, whether rate, burst or explicit call, ends in EmitOne, which
 * fills unset values from the main settings and the shape. Stop clears only the emitting flag, and
 * Simulate ends playback once the last particle has died.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ParticleSystem)
CRUMPLE_REGISTER_ENUM(ParticleBlend, {"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive})
CRUMPLE_REGISTER_ENUM(ParticleSimulationSpace, {"Local", ParticleSimulationSpace::Local},
                      {"World", ParticleSimulationSpace::World})

std::vector<ParticleSystem*> ParticleSystem::SelfAndChildren() {
    // Children that are inactive still follow Play/Stop: effects are often shown and played in one go.
    return gameObject() ? GetComponentsInChildren<ParticleSystem>(true) : std::vector<ParticleSystem*>{this};
}

void ParticleSystem::Play(bool withChildren) {
    auto apply = [](ParticleSystem* p) {
        // Bursts fire on every Play, even while the system is already running; the rate
        // accumulator below restarts only when emission had stopped.
        if (p->emission.enabled && p->emission.burstCount > 0) p->Emit(p->emission.burstCount);
        if (!p->playing_ || !p->emitting_) {
            if (!p->playing_) p->time_ = 0.0f;
            p->emitAccumulator_ = 0.0f;
        }
        p->playing_ = true;
        p->emitting_ = true;
        p->paused_ = false;
    };
    if (!withChildren) return apply(this);
    for (ParticleSystem* p : SelfAndChildren())
        apply(p);
}

void ParticleSystem::Stop(bool withChildren) {
    auto apply = [](ParticleSystem* p) {
        // playing_ stays set here, because Simulate clears it once no particle is left.
        p->emitting_ = false;
        p->paused_ = false;
    };
    if (!withChildren) return apply(this);
    for (ParticleSystem* p : SelfAndChildren())
        apply(p);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        particles_.clear();
        return;
    }
    for (ParticleSystem* p : SelfAndChildren())
        p->particles_.clear();
}

void ParticleSystem::Pause(bool withChildren) {
    if (!withChildren) {
        paused_ = true;
        return;
    }
    for (ParticleSystem* p : SelfAndChildren())
        p->paused_ = true;
}

float ParticleSystem::Random01() {
    // A xorshift step: a zero state would stay zero forever, which is why Start replaces it with
    // 1.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result lies in 0..1 and never reaches 1.
    return (rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) {
    Emit(EmitParams{}, count);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i)
        EmitOne(params);
}

void ParticleSystem::EmitOne(const EmitParams& params) {
    if (main.maxParticles <= 0) return;
    // A full system drops the new particle rather than replacing an old one.
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    // Shape: a random direction inside the cone around +Z, from a random point on a disc of `radius`.
    float a = Random01() * 2.0f * Mathf::PI;
    // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
    // and that inner disc holds a quarter of the area.
    float r = std::sqrt(Random01()) * shape.radius;
    // The tangent grows without bound towards 90 degrees, hence the limit of 89. Reusing angle `a`
    // for the direction makes particles fly outwards from where they start.
    float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad) * std::sqrt(Random01());
    Vector3 localPos{std::cos(a) * r, std::sin(a) * r, 0.0f};
    Vector3 localDir = Vector3(std::cos(a) * spread, std::sin(a) * spread, 1.0f).normalized();
    bool world = main.simulationSpace == ParticleSimulationSpace::World;
    const Transform* t = transform();
    Vector3 pos = localPos, dir = localDir;
    if (world && t) {
        pos = t->TransformPoint(localPos);
        dir = t->TransformDirection(localDir);
    }
    Particle p;
    p.position = params.position.value_or(pos);
    p.velocity = params.velocity.value_or(dir * main.startSpeed);
    p.startSize = params.startSize.value_or(main.startSize);
    p.startLifetime = params.startLifetime.value_or(main.startLifetime);
    p.remainingLifetime = p.startLifetime;
    p.startColor = params.startColor.value_or(main.startColor);
    // Written as a negated comparison so that a NaN lifetime is rejected along with zero and
    // negative ones.
    if (!(p.startLifetime > 0.0f) || !p.position.IsFinite() || !p.velocity.IsFinite()) return;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || !(dt > 0.0f)) return;
    Vector3 gravity = Vector3(0.0f, -9.81f, 0.0f) * main.gravityModifier;
    // With drag 0.5 and dt 0.1 a particle keeps 0.95 of its velocity. The floor at zero stops a
    // long step from reversing the motion.
    float damp = std::max(0.0f, 1.0f - main.drag * dt);
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity * dt) * damp;
        p.position += p.velocity * dt;
        p.remainingLifetime -= dt;
    }
    // Removing the dead before emitting frees their places under maxParticles for this step's new
    // particles.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
    // Particles from an explicit Emit still move and expire without Play, since this return comes
    // after their update.
    if (!playing_) return;
    time_ += dt;
    if (emitting_ && emission.enabled && emission.rateOverTime > 0.0f) {
        emitAccumulator_ += emission.rateOverTime * dt;
        // The fraction carries over between steps: at rate 10 and dt 0.25, the first step emits 2
        // and keeps 0.5, and the next reaches 3.0 and emits 3.
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
    }
    if (time_ >= main.duration && !main.loop) emitting_ = false;
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSimulationSpace::World || !transform()) return p.position;
    return transform()->TransformPoint(p.position);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    return p.startSize * Mathf::LerpUnclamped(1.0f, endSizeMultiplier, Mathf::Clamp01(p.normalizedAge()));
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.startColor;
    if (fadeOut) {
        // Quick fade-in avoids popping, the long fade-out reads as smoke dissolving.
        float t = Mathf::Clamp01(p.normalizedAge());
        // Alpha rises over the first tenth of life: at age 0.05 the factor is 0.5 * 0.95 = 0.475,
        // at half life it is 0.5.
        float in = Mathf::Clamp01(t / 0.1f);
        c.a *= in * (1.0f - t);
    }
    return c;
}

void ParticleSystem::Start() {
    // Mixing in the instance ID gives systems different random sequences, although they share the
    // same initial state.
    rng_ ^= static_cast<uint32_t>(GetInstanceID()) * 2654435761u;
    if (rng_ == 0) rng_ = 1;
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}
ParticleSystem::~ParticleSystem() {
    RenderRegistry::LeaveCurrent(this, link_);
}

void ParticleSystem::ReservePool() {
    constexpr int kMostParticles = 100000;
    // The cap limits only the reservation; EmitOne still honours a larger maxParticles, and the
    // vector then grows as needed.
    particles_.reserve(static_cast<size_t>(std::clamp(main.maxParticles, 0, kMostParticles)));
}

void ParticleSystem::OnEnable() {
    ReservePool();
    RenderRegistry::JoinCurrent(this, link_);
}

void ParticleSystem::OnDisable() {
    RenderRegistry::LeaveCurrent(this, link_);
}

} // namespace crumple
