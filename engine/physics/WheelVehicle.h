#pragma once
// Internal: the wheel colliders of one rigid body simulated together. Each fixed step casts one ray per
// wheel, then runs the vehicle's sub-steps over a private copy of the chassis velocity (no ray and no
// Bullet call inside the loop), and hands the net velocity change to the Bullet body.
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/WheelCollider.h"
#include <vector>

namespace crumple {

struct WheelState {
    WheelCollider* owner = nullptr;
    float omega = 0.0f;     // rad/s
    float spinAngle = 0.0f; // degrees
    bool grounded = false;
    WheelHit hit;
    float compression = 0.0f; // metres above full extension
    float sprungMass = 0.0f;
    int lastSubsteps = 0;
    Vector3 pose; // wheel centre, world
    Quaternion poseRotation;
    bool hadBrake = false;
};

class WheelVehicle {
public:
    WheelVehicle(PhysicsWorldImpl& world, Rigidbody& body);

    Rigidbody* body() const { return body_; }
    std::vector<WheelCollider*>& wheels() { return wheels_; }
    // Whole fixed step: rays, sub-steps, result on the body.
    void Step(float dt);
    void CastRays();
    void Simulate(float dt);
    void InvalidateSprungMasses() { sprungDirty_ = true; }
    int lastSubsteps() const { return lastSubsteps_; }

private:
    void ComputeSprungMasses();
    void Gather(float dt);
    void Scatter(float dt);

    PhysicsWorldImpl& world_;
    Rigidbody* body_;
    std::vector<WheelCollider*> wheels_;
    bool sprungDirty_ = true;
    float sprungMassOf_ = -1.0f;
    Vector3 sprungComOf_;
    int lastSubsteps_ = 0;
    float restTimer_ = 0.0f;
    bool sticky_ = false;

    // Structure of arrays over the wheels, filled per fixed step.
    struct Arrays {
        std::vector<btVector3> contact, normal, fwd, side, up, appOffset,
            contactOffset;                  // offsets from the COM
        std::vector<btVector3> hitVelocity; // ground body velocity at contact
        std::vector<float> compression, maxCompression, restCompression, spring, damper, weightAlong;
        std::vector<float> radius, invInertia, damping, motor, brake, sprung;
        std::vector<float> omega, load, slipF, slipS, forceF, forceS, stiffF, stiffS;
        std::vector<unsigned char> grounded, braked;
        std::vector<WheelFrictionCurve> fCurve, sCurve;
        std::vector<btVector3> groundImpulse; // accumulated impulse on the ground (for dynamic ground)
        std::vector<Rigidbody*> groundBody;
        void Resize(size_t n);
    } a_;
};

} // namespace crumple
