#pragma once
// A simulated body. Its colliders are the enabled, non-trigger colliders on its object and on descendants
// that have no body of their own. The body's pose is its object's world pose; the centre of mass is an
// offset in the object's local frame. Values set from outside that are not finite are refused with an
// error in the log (nothing non-finite ever reaches the solver).
#include "engine/core/Quaternion.h"
#include "engine/physics/NoCopy.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class PhysicsWorld;
struct BodyState;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3
};

// Bit flags (ints); combine with |.
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

// What game code and the scene set on a body; the physics layer reads it as it is.
struct RigidbodySettings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool detectCollisions = true;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    int constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 7.0f; // rad/s
    float sleepThreshold = 0.005f;   // mass-normalised kinetic energy
    float contactStiffness = 0.0f;   // N/m; 0 is rigid
    float contactDamping = 0.0f;     // N·s/m
    // The centre of mass in use: the one set, or the colliders' centre while none is.
    Vector3 centerOfMass;
    bool centerOfMassSet = false;
    Vector3 inertiaTensor; // as set (kg·m², principal frame)
    bool inertiaTensorSet = false;
};

class Rigidbody final : public Component {
    CRUMPLE_COMPONENT(Rigidbody)
public:
    static void Fields(FieldSet<Rigidbody>& f) {
        f.AddProperty("mass", &Rigidbody::mass, &Rigidbody::SetMass, {1e-3, 1e6}); // kg: a marble to a lorry
        f.AddProperty("drag", &Rigidbody::drag, &Rigidbody::SetDrag, {0, 1000});
        f.AddProperty("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag, {0, 1000});
        f.AddProperty("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
        f.AddProperty("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
        f.AddProperty("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation);
        f.AddProperty("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                      &Rigidbody::SetCollisionDetectionMode);
        f.AddProperty("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints);
        f.AddProperty("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity,
                      {0, 1e4}); // rad/s
        f.AddProperty("inertiaTensor", &Rigidbody::inertiaTensor, &Rigidbody::SetInertiaTensor);
        f.AddProperty("contactStiffness", &Rigidbody::contactStiffness, &Rigidbody::SetContactStiffness,
                      {0, 1e9}); // N/m
        f.AddProperty("contactDamping", &Rigidbody::contactDamping, &Rigidbody::SetContactDamping,
                      {0, 1e8}); // N·s/m
    }
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Authored values.
    float mass() const { return settings_.mass; }
    void SetMass(float kg); // refused unless finite and > 0
    float drag() const { return settings_.drag; }
    void SetDrag(float value);
    float angularDrag() const { return settings_.angularDrag; }
    void SetAngularDrag(float value);
    bool useGravity() const { return settings_.useGravity; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return settings_.isKinematic; }
    void SetIsKinematic(bool value);
    bool detectCollisions() const { return settings_.detectCollisions; }
    void SetDetectCollisions(bool value);
    RigidbodyInterpolation interpolation() const { return settings_.interpolation; }
    void SetInterpolation(RigidbodyInterpolation value) { settings_.interpolation = value; }
    CollisionDetectionMode collisionDetectionMode() const { return settings_.collisionDetectionMode; }
    void SetCollisionDetectionMode(CollisionDetectionMode value);
    int constraints() const { return settings_.constraints; }
    void SetConstraints(int flags);
    float maxAngularVelocity() const { return settings_.maxAngularVelocity; } // rad/s
    void SetMaxAngularVelocity(float value);
    // Contacts of this body as a spring (N/m) and damper (N·s/m) instead of a hard stop, so a hit decelerates
    // the body over a few steps (a car's crumple zone). 0 stiffness, the default, is rigid.
    float contactStiffness() const { return settings_.contactStiffness; }
    void SetContactStiffness(float value);
    float contactDamping() const { return settings_.contactDamping; }
    void SetContactDamping(float value);
    float sleepThreshold() const { return settings_.sleepThreshold; } // mass-normalised kinetic energy
    void SetSleepThreshold(float value);

    // Centre of mass in the object's local frame. Setting it keeps the object where it is.
    Vector3 centerOfMass() const { return settings_.centerOfMass; }
    void SetCenterOfMass(Vector3 local);
    // Back to the geometric centre of the colliders.
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Diagonal inertia in the body's principal frame (kg·m²); derived from the colliders unless set.
    Vector3 inertiaTensor() const;
    void SetInertiaTensor(Vector3 value);
    void ResetInertiaTensor();

    // State.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const; // rad/s, world
    void SetAngularVelocity(Vector3 w);
    // Pose of the object (not of the centre of mass).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports (no sweep, no velocity).
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // Moves through the step: a kinematic body arrives there at the end of the next step and pushes what
    // it meets; a dynamic body is teleported.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    Vector3 GetPointVelocity(Vector3 worldPoint) const;
    Vector3 GetRelativePointVelocity(Vector3 localPoint) const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Physics-layer use.
    BodyState* state() const { return state_.get(); }
    const RigidbodySettings& settings() const { return settings_; }
    // The colliders' centre, which the body's centre of mass follows while none is set.
    void SetGeometricCenterOfMass(Vector3 local) {
        if (!settings_.centerOfMassSet) settings_.centerOfMass = local;
    }
    PhysicsWorld* world() const { return world_; }

private:
    friend class PhysicsWorld;
    bool CheckFinite(Vector3 v, const char* what) const;

    RigidbodySettings settings_;
    // Values refused as not finite after the first, which alone is logged: a bad force is usually applied
    // every step, and one line per step would drown the log.
    mutable long nonFiniteRepeats_ = 0;
    mutable bool nonFiniteReported_ = false;
    // Velocities given before the body exists in the world (e.g. set right after AddComponent).
    Vector3 pendingVelocity_;
    Vector3 pendingAngularVelocity_;

    PhysicsWorld* world_ = nullptr;
    NoCopy<BodyState> state_;
};

} // namespace crumple
