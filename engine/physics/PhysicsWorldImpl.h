#pragma once
// Internals of the physics layer (Bullet types). Not for game code. Its jobs each have a file:
// PhysicsWorldImpl.cpp (set-up, filter, sync), PhysicsCompounds, PhysicsMass, PhysicsPoseSync (with
// continuous collision), PhysicsContactGains, PhysicsVehicles, PhysicsQueries, PhysicsContactMessages.
#include "engine/core/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Object.h"
#include <btBulletDynamicsCommon.h>
#include <map>
#include <memory>
#include <vector>

namespace crumple {

class Collider;
class Rigidbody;
class Joint;
class WheelCollider;
class WheelVehicle;
class Transform;

inline btVector3 ToBt(Vector3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(Quaternion q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet collision object stands for (its user pointer).
enum class ObjectKind { Collider = 1, Body = 2 };

struct ColliderState {
    Collider* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<void> shapeData;           // vertex/height data the shape points into
    std::unique_ptr<btCollisionObject> object; // own object: static geometry, triggers, character capsule
    Rigidbody* body = nullptr;                 // the body it belongs to (compound child or trigger rider)
    int childIndex = -1;                       // index in the body's compound
    bool shapeDirty = true;
    Vector3 builtScale{1, 1, 1};
    unsigned poseSignature = ~0u;
    btTransform offset = btTransform::getIdentity(); // shape frame relative to the body's object frame
    int layer = 0;
    bool trigger = false;
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> emptyShape;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders; // compound children, in order
    std::vector<Collider*> riders;    // trigger colliders moving with the body
    unsigned transformVersion = ~0u;
    int layer = 0;
    Vector3 appliedCom;
    btVector3 preLinear{0, 0, 0}; // velocities before this step's solve (contact reports)
    btVector3 preAngular{0, 0, 0};
    btVector3 prePosition{0, 0, 0}; // centre of mass before the step (continuous collision)
    btVector3 startLinear{0, 0, 0}; // velocity at the start of the step, before the wheels pushed
    btVector3 startAngular{0, 0, 0};
    bool reportedGain = false;
    bool hasKinematicTarget = false;
    btTransform kinematicTarget = btTransform::getIdentity();
    float appliedDragDt = -1.0f;
    bool massDirty = true;
    WheelVehicle* vehicle = nullptr;
    bool inWorld = false;
    // Render-pose interpolation: the object pose at the start of the last fixed step, and whether the
    // transform shows an in-between pose now (put back before the next step unless game code moved it).
    Vector3 stepStartPosition;
    Quaternion stepStartRotation;
    bool hasStepStart = false;
    bool showsRenderPose = false;
    size_t order = 0; // index in the world's body list (while regrouping colliders, while limiting gains)
};

struct JointState {
    Joint* owner = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btJointFeedback feedback;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    bool dirty = true;
    bool paramsDirty = true;
    bool hadConnectedBody = false;
    bool reportedMissingBody = false;
    btTransform frameAObject = btTransform::getIdentity(); // joint frame in A's object frame
    btTransform frameBObject = btTransform::getIdentity(); // in B's object frame, or world
};

// A contact pair between two colliders, collected after a step.
struct PairKey {
    int a = 0; // instance ids, a < b
    int b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct PairPoint {
    btVector3 onA, onB, normalOnB; // normal points from the B collider towards the A collider
    float distance = 0;
    btVector3 impulseOnA{0, 0, 0};
};

struct PairRecord {
    Ref<Collider> colliderA, colliderB;
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    std::vector<PairPoint> points;
};

// A ray hit without liveness handles, for the wheels' per-step rays (valid within the step).
struct RawRayHit {
    btVector3 point, normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
};

// Bullet works out the box of every active object from its shape each step, static colliders included.
// Ours move only when their transform does, and SyncStandaloneIn updates the box then; so after its first
// step a static collider hands the broadphase the box it already holds. The broadphase still sees the
// same calls in the same order (its tree, pair order and so every result stay as they were); only the
// shape work is gone.
class StaticsStillWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& owner);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<Collider*> colliders; // registered, in registration order
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    std::vector<std::unique_ptr<WheelVehicle>> vehicles;
    bool structureDirty = true;
    float lastDt = 0.02f;

    std::map<PairKey, PairRecord> previousPairs;

    // Step phases.
    void Sync(float dt);
    // Before a query: the full sync, or only the pending structure changes.
    void PrepareQuery(bool syncTransforms);
    // Drops the broadphase pairs the filter would no longer make (after a collision matrix change).
    void PurgeFilteredPairs();
    void RebuildStructure();
    void AssignColliders();
    void RebuildBody(Rigidbody& rb);
    void UpdateBodyMass(Rigidbody& rb);
    void BuildColliderShape(Collider& c);
    void AddStandalone(Collider& c);
    void RemoveStandalone(Collider& c);
    bool SyncBodyIn(Rigidbody& rb, float dt); // true when game code moved the body
    void FollowMovedParent(Rigidbody& rb, const Rigidbody& parent);
    void SyncStandaloneIn(Collider& c);
    void SyncOut();
    // Render-pose interpolation (see PhysicsWorld::BeforeUpdate).
    void RecordStepStarts();
    void ShowRenderPoses(float alpha);
    void RestorePhysicsPoses();
    // Between steps, game code sees interpolated bodies (and whatever hangs below them) at their render
    // poses. Physics work done then that reads transforms (a query's rebuild, a body added or reshaped in a
    // frame update) runs inside this scope, which puts the physics poses back for its length: otherwise the
    // result would depend on where in a step the frame fell, that is on the frame rate.
    class PhysicsPoseScope {
    public:
        explicit PhysicsPoseScope(PhysicsWorldImpl& world);
        ~PhysicsPoseScope();
        PhysicsPoseScope(const PhysicsPoseScope&) = delete;
        PhysicsPoseScope& operator=(const PhysicsPoseScope&) = delete;

    private:
        struct Shown {
            Rigidbody* body;
            Vector3 position;
            Quaternion rotation;
        };
        PhysicsWorldImpl& world_;
        bool outermost_;
        std::vector<Shown> shown_;
    };
    bool renderPosesShown = false; // some body shows a render pose (cleared before each step)
    int physicsPoseScopes = 0;
    void ClampFastMotion();
    void LimitContactGains(float dt);
    void UpdateJoints();
    void BuildJoint(Joint& j);
    void ApplyJointParams(Joint& j);
    void DestroyJoint(Joint& j);
    void CheckJointBreaks();
    void RebuildVehicles();
    void StepVehicles(float dt);
    void CollectAndSendMessages();

    // Helpers.
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    Rigidbody* BodyOf(const btCollisionObject* object) const;
    btTransform BodyWorldTransform(const Rigidbody& rb) const; // centre-of-mass frame from the object pose
    void WriteBodyPose(Rigidbody& rb);
    bool RayQuery(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                  std::vector<RaycastHit>* all, RaycastHit* nearest, const btCollisionObject* ignoreBody);
    // Wheel rays: the solid objects in a box gathered once per vehicle, then each ray against them.
    void BoxQuery(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                  bool hitTriggers, std::vector<Ref<Collider>>& out);
    void CollectRayCandidates(const btVector3& aabbMin, const btVector3& aabbMax,
                              const btCollisionObject* ignore, std::vector<const btCollisionObject*>& out);
    bool RayAgainst(const std::vector<const btCollisionObject*>& candidates, const btVector3& origin,
                    const btVector3& direction, float length, int layerMask, RawRayHit& hit);
    void RemoveBodyFromWorld(Rigidbody& rb);
    void DetachJointsOf(Rigidbody& rb);
};

// What a Bullet collision object is to the filter and the queries.
struct ObjectInfo {
    int layer = 0;
    Rigidbody* body = nullptr;
    bool mover = false;
    bool trigger = false;
    bool character = false;
    bool detect = true;
};
ObjectInfo Describe(const btCollisionObject* o);
// The body a collider belongs to: the nearest one above it in this world (none for a character mover).
Rigidbody* ResolveBody(const Collider& c, const PhysicsWorld& w);
// A collider's shape frame in world space (`center` in the collider's object frame).
btTransform ShapeWorldPose(const Collider& c, Vector3 center);

unsigned PoseSignature(const Transform* from, const Transform* stopAt);
// From an object's frame to its body's frame, which sits at the centre of mass `com` (object space).
inline btTransform Shift(const btVector3& com) {
    return btTransform(btQuaternion::getIdentity(), -com);
}
int InstanceIdOf(const Collider* c);

} // namespace crumple
