#pragma once
// Internal: the wheel colliders of one rigid body simulated together. A fixed step runs as its stages:
// mount each wheel on the body and cast its ray through the ground query; pack the wheels four to a lane
// straight from their colliders; work out how each contact velocity answers each wheel's force; run the
// sub-steps over those contact velocities (no ray and no Bullet call inside); apply the net impulse to the
// body and the wheels' results to their state.
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelGroundQuery.h"
#include "engine/physics/WheelLanes.h"
#include "engine/physics/WheelState.h"
#include <memory>
#include <vector>

namespace crumple {

class WheelVehicle {
public:
    WheelVehicle(PhysicsWorldImpl& world, Rigidbody& body);

    Rigidbody* body() const { return body_; }
    std::vector<WheelCollider*>& wheels() { return wheels_; }
    // Whole fixed step: rays, sub-steps, result on the body.
    void Step(float dt);
    void InvalidateSprungMasses() { sprungDirty_ = true; }
    // Where the wheels find the ground; by default the rays go through the physics world.
    void SetGroundQuery(std::unique_ptr<WheelGroundQuery> query) { groundQuery_ = std::move(query); }
    int lastSubsteps() const { return lastSubsteps_; }

private:
    // One wheel's mount and ground contact for the current step, in world space. Kept between steps: what
    // a step's ray does not find keeps the last value, and that is never read for a wheel in the air.
    struct WheelContact {
        btVector3 up{0, 0, 0};           // the suspension's axis, pointing up out of the ground
        btVector3 mount{0, 0, 0};        // where the suspension is fixed to the body
        btVector3 mountForward{0, 0, 0}; // the wheel's forward before steering
        btVector3 contact{0, 0, 0};      // on the ground, or the mount while in the air
        btVector3 normal{0, 0, 0}, fwd{0, 0, 0}, side{0, 0, 0}; // contact frame, along the ground
        btVector3 appPoint{0, 0, 0};                            // where the wheel's forces act on the body
        btVector3 arm{0, 0, 0};                                 // appPoint from the centre of mass
        btVector3 hitVelocity{0, 0, 0};                         // ground body velocity at contact
        float radius = 0, maxCompression = 0, restCompression = 0, compression = 0;
        bool grounded = false;
        Rigidbody* groundBody = nullptr; // a dynamic body the wheel stands on
    };
    // The chassis as the sub-steps see it over one fixed step.
    struct Chassis {
        btVector3 v0, w0, com, linearFactor, angularFactor;
        btVector3 extLinear, extAngular; // accelerations Bullet applies itself this step
        btVector3 gravityDir;
        float invMass = 0, g = 0, h = 0;
        const btMatrix3x3* invI = nullptr;
    };
    // A moving ground's share of one contact: what it adds to each contact direction's inverse mass.
    struct GroundShare {
        float n = 0, f = 0, s = 0;
    };

    void EnsureStates();
    void ComputeSprungMasses();
    void MountAndRay();
    void Mount(btVector3& min, btVector3& max);
    void Ray(size_t i);
    // False when the body sleeps and nothing wakes it.
    bool UpdateRest(float dt);
    void Simulate(float dt);
    Chassis ReadChassis(float h) const;
    void PackLanes(const Chassis& chassis);
    void PackWheel(size_t i, const Chassis& chassis, WheelLanes& L, WheelLaneState& S);
    void PackContact(size_t i, const Chassis& chassis, float sprung, WheelLanes& L);
    void PackMasses(size_t i, float h, float sprung, float invInertia, WheelLanes& L) const;
    static void PackSpinAndTyre(const WheelCollider& w, float h, float r, float invInertia, size_t j,
                                WheelLanes& L);
    GroundShare ShareWithGround(size_t i) const;
    void BuildResponse(const Chassis& chassis);
    void MarkHoldingStops();
    void Apply(const Chassis& chassis, float dt);

    PhysicsWorldImpl& world_;
    Rigidbody* body_;
    std::unique_ptr<WheelGroundQuery> groundQuery_;
    std::vector<WheelCollider*> wheels_;
    std::vector<WheelContact> contacts_; // one per wheel, in the wheels' order
    bool sprungDirty_ = true;
    float sprungMassOf_ = -1.0f;
    Vector3 sprungComOf_;
    int lastSubsteps_ = 0;
    float restTimer_ = 0.0f;
    bool sticky_ = false;

    // The wheels four to a block; padding lanes stay zero.
    size_t laneCount_ = 0;
    std::vector<WheelLanes> lanes_;
    std::vector<WheelLaneState> laneState_;
    std::vector<WheelResponse> response_;
    std::vector<std::array<ContactProbe, 3>> probes_;
};

} // namespace crumple
