#pragma once
// Wheel and contact effects of any vehicle: surface particles under each wheel (dust or spray while rolling,
// smoke while slipping) from the surface records, skid trails behind slipping wheels from a fixed pool,
// and spark or debris effects where the body hits something, chosen by layer and strength.
#include "engine/core/Random.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/VehicleComponents/CollissionParticles.h"
#include <vector>

namespace crumple {

class Collision;
struct GroundConfig;
class ParticleSystem;
class TrailRenderer;
class Transform;
class VehicleController;
class Wheel;

class VehicleVFX : public Behaviour {
    CRUMPLE_COMPONENT(VehicleVFX)
public:
    VehicleVFX() = default;
    // A copy takes the authored fields only: a clone of a live vehicle sets up its own pool and holders.
    VehicleVFX(const VehicleVFX& other)
        : Behaviour(other), MinTimeBetweenCollisions(other.MinTimeBetweenCollisions),
          DefaultCollisionParticles(other.DefaultCollisionParticles),
          CollisionParticlesList(other.CollisionParticlesList), TrailRef(other.TrailRef),
          TrailPoolSize(other.TrailPoolSize) {}

    // Authored.
    float MinTimeBetweenCollisions = 0.1f; // game seconds between two collision effects
    Ref<ParticleSystem> DefaultCollisionParticles;
    std::vector<CollissionParticles> CollisionParticlesList;
    Ref<TrailRenderer> TrailRef;
    // Trails made at creation; when all are in use the oldest fading one is taken back early.
    int TrailPoolSize = 8;

    static constexpr float OffsetHitHeightForTrail = 0.05f;

    struct WheelTrail {
        Ref<Wheel> wheel;
        Ref<TrailRenderer> trail; // none while the wheel draws no trail
    };
    const std::vector<WheelTrail>& ActiveTrails() const { return _ActiveTrails; }
    const std::vector<Ref<TrailRenderer>>& FreeTrails() const { return _FreeTrails; }
    VehicleController* Vehicle() const { return _Vehicle.get(); }
    Transform* ParentForEffects() const { return _ParentForEffects.get(); }
    static Transform* EffectsHolder();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void UpdateTrail(Wheel& wheel, bool hasSlip);
    TrailRenderer* GetTrail(Vector3 startPos);
    // Leaves the trail where it lies until it has faded, then returns it to the pool.
    void WaitVisibleTrail(TrailRenderer& trail);
    void SetTrailAsFree(TrailRenderer& trail) { WaitVisibleTrail(trail); }
    void ResetAllTrails();

    void PlayCollisionParticles(VehicleController* vehicle, const Collision& collision);
    void CollisionStay(VehicleController* vehicle, const Collision& collision);
    ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude) const;

    static void Fields(FieldSet<VehicleVFX>& f);

protected:
    // False when set-up failed (no vehicle); subclasses stop their own set-up then.
    bool SetUp();
    void UpdateWheelEffects();
    // One particle from the effect's own settings (exhaust, flames), within the quality's share.
    void EmitOne(ParticleSystem& effect);
    bool TakeEmission();

    Ref<VehicleController> _Vehicle;

private:
    void EmitSurfaceParticles(Wheel& wheel, float r, bool slip);
    void UpdateFadingTrails();
    void ReportSurfaceWithoutParticles(const GroundConfig& g);
    void MakeTrailPool();

    struct FadingTrail {
        Ref<TrailRenderer> trail;
        double freeAt = 0.0; // game time at which its line has faded
    };
    std::vector<WheelTrail> _ActiveTrails;
    // Drawn from every frame: its own stream, so the frame rate cannot move the simulation's draws.
    Random _EffectsRandom;
    std::vector<Ref<TrailRenderer>> _FreeTrails;
    std::vector<FadingTrail> _FadingTrails;
    std::vector<const GroundConfig*> ReportedSurfaces; // logged once each
    Ref<Transform> _ParentForEffects;
    float LastCollisionTime = 0.0f;
    bool _SetUpDone = false;
    float EmissionBudget = 0.0f;
};

} // namespace crumple
