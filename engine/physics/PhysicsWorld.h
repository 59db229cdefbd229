#pragma once
// The physics system of the player loop: one Bullet dynamics world, stepped once per fixed step with the
// fixed step length. Each step: transform changes are pushed to the bodies, the wheel vehicles run their
// sub-steps, Bullet steps, poses are written back, joints that broke are removed, then contact and trigger
// messages go out. Components register themselves when enabled and leave when disabled or destroyed.
#include "engine/core/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/scene/EngineSystem.h"
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace crumple {

class Collider;
class Rigidbody;
class Joint;
class WheelCollider;
class CharacterController;
struct PhysicsWorldImpl;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's physics world, or none.
    static PhysicsWorld* Current();

    void FixedStep(float dt) override;
    // Interpolated bodies are shown between their last two fixed-step poses, by how far the frame has
    // run into the next step, so motion looks even at any frame rate.
    void BeforeUpdate() override;
    // Puts the true poses back before the fixed step's game code reads them.
    void BeforeFixedStep() override;
    void AfterFixedStep() override;
    void OnSceneUnloading(Scene& scene) override;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool value) { queriesHitTriggers_ = value; }
    // When set, every query first pushes transform changes to the world; otherwise (the default) queries
    // see poses as of the last step or SyncTransforms, plus colliders added or changed since.
    bool autoSyncTransforms() const { return autoSyncTransforms_; }
    void SetAutoSyncTransforms(bool value) { autoSyncTransforms_ = value; }
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    int GetLayerCollisionMask(int layer) const;
    bool LayersCollide(int layer1, int layer2) const;
    // Two bodies that never touch each other (a part that came off a vehicle and its vehicle); by instance
    // id, so a destroyed body leaves no dangling entry that a new one could inherit.
    void IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore);
    bool BodiesCollide(const Rigidbody& a, const Rigidbody& b) const;
    // A destroyed body's ignored pairs go with it.
    void ForgetIgnoredPairs(const Rigidbody& rb);

    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    void OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                    std::vector<Ref<Collider>>& out, int layerMask, QueryTriggerInteraction triggers);
    int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out, float maxDistance,
                   int layerMask, QueryTriggerInteraction triggers);
    void SyncTransforms();

    // Number of fixed steps run so far.
    long stepCount() const { return stepCount_; }

    // Component registration (called by the components themselves).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderChanged(Collider* c);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void BodyChanged(Rigidbody* b);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void JointChanged(Joint* j, bool rebuild);

    PhysicsWorldImpl& impl() { return *impl_; }

private:
    void ReinsertBody(const Rigidbody& rb);

    std::unique_ptr<PhysicsWorldImpl> impl_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers_ = true;
    bool autoSyncTransforms_ = false;
    unsigned layerMasks_[32];
    std::set<std::pair<int, int>> ignoredBodyPairs_; // ordered: nothing here depends on hash order
    long stepCount_ = 0;
};

} // namespace crumple
