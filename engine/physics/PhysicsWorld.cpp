/*
 * Fronts one Bullet world for the components that register with it. Registering gives a component
 * its state object, and later changes mostly set dirty flags that the next step, query or
 * AfterFixedStep works off in a batch. FixedStep brings transforms into Bullet, steps it, writes
 * the results back and sends messages last. Layer masks and ignored body pairs are read by the
 * broadphase pair filter, so tightening a rule has to purge pairs already found, while loosening
 * one has to put bodies back into the world. Removal unhooks a component from everything that
 * points at it before its state is freed.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/FloatTraps.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelVehicle.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>(*this)) {
    // Every layer starts out colliding with every other. The array has no initializer in the
    // class, so it must be filled before the filter reads it.
    for (unsigned& m : layerMasks_)
        m = ~0u;
    // Hands the default gravity to Bullet, which needs impl_ to exist already.
    SetGravity(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world forget it (their Bullet objects go with it).
    auto& d = *impl_;
    // Each loop walks a copy, since the Remove calls erase from the list itself. Joints go first
    // because Bullet constraints refer to the bodies they connect.
    for (Joint* j : std::vector<Joint*>(d.joints))
        RemoveJoint(j);
    for (Collider* c : std::vector<Collider*>(d.colliders))
        RemoveCollider(c);
    for (Rigidbody* b : std::vector<Rigidbody*>(d.bodies))
        RemoveBody(b);
}

// Null when no engine is running, so callers have to test the result.
PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vector3 g) {
    if (!g.IsFinite()) return Log::Error("Physics gravity is not finite; ignored");
    gravity_ = g;
    impl_->world->setGravity(ToBt(g));
    for (Rigidbody* rb : impl_->bodies)
        if (rb->state_ && rb->state_->body) {
            // A sleeping body is woken as well, or it would stay at rest under the new gravity.
            rb->state_->massDirty = true;
            rb->state_->body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31)
        return Log::Error("IgnoreLayerCollision: layers {0} and {1} must be 0..31", layer1, layer2);
    // Both masks are written so that the table stays symmetric and LayersCollide gives the same
    // answer in either order. Ignoring layers 3 and 5 clears bit 5 in mask 3 and bit 3 in mask 5.
    unsigned bit2 = 1u << layer2, bit1 = 1u << layer1;
    if (ignore) {
        layerMasks_[layer1] &= ~bit2;
        layerMasks_[layer2] &= ~bit1;
    } else {
        layerMasks_[layer1] |= bit2;
        layerMasks_[layer2] |= bit1;
    }
    // Pairs already found between those layers go now; new ones are refused by the filter. Allowed again,
    // bodies on them look for partners afresh (overlaps that already exist are not offered otherwise).
    impl_->PurgeFilteredPairs();
    for (Rigidbody* rb : impl_->bodies) {
        if (!rb->state_ || !rb->state_->body) continue;
        if (!ignore && (rb->state_->layer == layer1 || rb->state_->layer == layer2))
            ReinsertBody(*rb);
        else
            rb->state_->body->activate(true);
    }
}

void PhysicsWorld::ReinsertBody(const Rigidbody& rb) {
    // The broadphase only offers a pair when two boxes start to overlap: putting the body back into the world
    // makes it find the partners it already overlaps.
    if (!rb.state_ || !rb.state_->body || !rb.state_->inWorld) return;
    btRigidBody* body = rb.state_->body.get();
    impl_->world->removeRigidBody(body);
    // Group and mask are given explicitly because the short overload picks them by whether the
    // body is static. With the same wide values for each body, the decision stays with the pair
    // filter.
    impl_->world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body->activate(true);
}

namespace {
// The smaller id comes first, so (a, b) and (b, a) share one entry: ids 9 and 4 give {4, 9} either
// way round.
std::pair<int, int> bodyPair(const Rigidbody& a, const Rigidbody& b) {
    int x = a.GetInstanceID(), y = b.GetInstanceID();
    return x < y ? std::pair{x, y} : std::pair{y, x};
}
} // namespace

void PhysicsWorld::IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore) {
    if (&a == &b) return;
    if (ignore) {
        ignoredBodyPairs_.insert(bodyPair(a, b));
        impl_->PurgeFilteredPairs();
        return;
    }
    // The entry has to be gone before the bodies are put back, since reinserting them makes the
    // broadphase ask the filter again.
    ignoredBodyPairs_.erase(bodyPair(a, b));
    ReinsertBody(a);
    ReinsertBody(b);
}

// The id may be either half of a pair, so the whole set is scanned rather than looked up by key.
void PhysicsWorld::ForgetIgnoredPairs(const Rigidbody& rb) {
    int id = rb.GetInstanceID();
    std::erase_if(ignoredBodyPairs_,
                  [id](const std::pair<int, int>& p) { return p.first == id || p.second == id; });
}

bool PhysicsWorld::BodiesCollide(const Rigidbody& a, const Rigidbody& b) const {
    // The empty test spares building a key while nothing is ignored, as the filter asks this for
    // each candidate pair of two different bodies.
    return ignoredBodyPairs_.empty() || !ignoredBodyPairs_.count(bodyPair(a, b));
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    return !LayersCollide(layer1, layer2);
}

int PhysicsWorld::GetLayerCollisionMask(int layer) const {
    // An invalid layer gives an empty mask here, although LayersCollide treats it as colliding. A
    // full mask comes back as -1 after the cast.
    if (layer < 0 || layer > 31) return 0;
    return static_cast<int>(layerMasks_[layer]);
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
    // Layers outside 0..31 collide with everything, which also keeps the shift below within the
    // width of the mask. With bit 7 of mask 2 cleared, layers 2 and 7 give 0 and so false.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return true;
    return (layerMasks_[layer1] >> layer2) & 1u;
}

void PhysicsWorld::FixedStep(float dt) {
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths;
    // isfinite then catches infinity.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    auto& d = *impl_;
    d.RestorePhysicsPoses(); // also when stepped without the engine's loop
    // Runs after the true poses are back, so that interpolated display poses are not read as the
    // bodies' positions. It also works off pending structure changes before the loops below touch
    // the bodies.
    d.Sync(dt);
    d.RecordStepStarts();
    d.UpdateJoints();
    // Velocities are recorded twice: here before the vehicles run, and again after them just
    // before Bullet steps. The two sets differ by what the vehicles did to the bodies.
    for (Rigidbody* rb : d.bodies) {
        rb->state_->startLinear = rb->state_->body->getLinearVelocity();
        rb->state_->startAngular = rb->state_->body->getAngularVelocity();
    }
    d.StepVehicles(dt);
    for (Rigidbody* rb : d.bodies) {
        BodyState& s = *rb->state_;
        s.preLinear = s.body->getLinearVelocity();
        s.preAngular = s.body->getAngularVelocity();
        s.prePosition = s.body->getCenterOfMassPosition();
    }
    {
        // Bullet's solver raised an invalid-operation trap in its six-axis spring limits (the hinge-spring
        // test); it runs with traps paused, our own code before and after it with them on.
        FloatTrapsPaused traps;
        // With zero as the maximum of sub-steps, Bullet takes a single step of length dt and keeps
        // no time accumulator of its own.
        d.world->stepSimulation(dt, 0, dt);
    }
    // Both corrections come before SyncOut, so that the state written out already includes them.
    d.ClampFastMotion();
    d.LimitContactGains(dt);
    d.SyncOut();
    // A kinematic target holds for one step and has to be set again for the next.
    for (Rigidbody* rb : d.bodies)
        rb->state_->hasKinematicTarget = false;
    d.CheckJointBreaks();
    ++stepCount_;
    // Sent last, with poses written back, broken joints handled and the step already counted in
    // stepCount().
    d.CollectAndSendMessages();
}

void PhysicsWorld::BeforeFixedStep() {
    impl_->RestorePhysicsPoses();
}

// What the step's contacts and fixed updates changed (dents reshaping a collider, parts coming loose) is
// regrouped now, in one batch per step. Left to the first query of a frame update or to the next step, the
// batches, and so Bullet's order of bodies and contacts, would follow the frame rate.
void PhysicsWorld::AfterFixedStep() {
    if (impl_->structureDirty) impl_->RebuildStructure();
}

void PhysicsWorld::BeforeUpdate() {
    Engine* engine = Engine::TryCurrent();
    // Without an engine or a positive fixed step length there is no fraction to interpolate by,
    // and the division below would be meaningless.
    if (!engine || !(engine->time().fixedDeltaTime > 0.0f)) return;
    const TimeState& t = engine->time();
    // With 0.005 s accumulated of a 0.02 s step the fraction is 0.25. The clamp holds it at 1 when
    // the accumulator has more than one step in it.
    impl_->ShowRenderPoses(Mathf::Clamp01(static_cast<float>(t.fixedAccumulator / t.fixedDeltaTime)));
}

void PhysicsWorld::OnSceneUnloading(Scene&) {
    impl_->previousPairs.clear();
}

void PhysicsWorld::SyncTransforms() {
    // Keeps the physics poses in the transforms while Sync reads them, in case interpolated ones
    // are being shown. No time passes here, so Sync gets the step length it was last given.
    PhysicsWorldImpl::PhysicsPoseScope physicsPoses(*impl_);
    impl_->Sync(impl_->lastDt);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    // UseGlobal defers to the world's own setting; of the other values only Collide lets triggers
    // be hit.
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                           ? queriesHitTriggers_
                           : triggers == QueryTriggerInteraction::Collide;
    impl_->PrepareQuery(autoSyncTransforms_);
    return impl_->RayQuery(origin, direction, maxDistance, layerMask, hitTriggers, nullptr, &hit, nullptr);
}

void PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                              std::vector<Ref<Collider>>& out, int layerMask,
                              QueryTriggerInteraction triggers) {
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                           ? queriesHitTriggers_
                           : triggers == QueryTriggerInteraction::Collide;
    impl_->PrepareQuery(autoSyncTransforms_);
    // Emptied first, so results of an earlier call do not mix with these.
    out.clear();
    impl_->BoxQuery(center, halfExtents, orientation, layerMask, hitTriggers, out);
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal
                           ? queriesHitTriggers_
                           : triggers == QueryTriggerInteraction::Collide;
    impl_->PrepareQuery(autoSyncTransforms_);
    out.clear();
    // The same query as in Raycast, but given the list in place of the single hit.
    impl_->RayQuery(origin, direction, maxDistance, layerMask, hitTriggers, &out, nullptr, nullptr);
    return static_cast<int>(out.size());
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider* c) {
    auto& d = *impl_;
    // Registering twice is harmless: the second call leaves the existing state alone.
    if (std::find(d.colliders.begin(), d.colliders.end(), c) != d.colliders.end()) return;
    c->world_ = this;
    auto s = std::make_unique<ColliderState>();
    s->owner = c;
    c->state_.reset(std::move(s));
    d.colliders.push_back(c);
    // No Bullet object is made here; the collider is placed at the next RebuildStructure.
    d.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    auto& d = *impl_;
    auto it = std::find(d.colliders.begin(), d.colliders.end(), c);
    if (it != d.colliders.end()) {
        d.colliders.erase(it);
        if (ColliderState* s = c->state_.get()) {
            d.RemoveStandalone(*c);
            if (s->body && s->body->state_) s->body->state_->massDirty = true;
            // Both lists of each body are searched, and a body that held the collider is rebuilt
            // at once. This must be done before the state is freed below, so that no body goes on
            // using a collider that has left.
            for (Rigidbody* rb : d.bodies) {
                BodyState& bs = *rb->state_;
                if (std::find(bs.colliders.begin(), bs.colliders.end(), c) != bs.colliders.end() ||
                    std::find(bs.riders.begin(), bs.riders.end(), c) != bs.riders.end()) {
                    std::erase(bs.colliders, c);
                    std::erase(bs.riders, c);
                    d.RebuildBody(*rb);
                }
            }
        }
        d.structureDirty = true;
    }
    // Also reached for a collider that was not in the list, so the call can be repeated.
    c->state_.reset();
    c->world_ = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (c->state_) c->state_->shapeDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    auto& d = *impl_;
    if (std::find(d.bodies.begin(), d.bodies.end(), b) != d.bodies.end()) return;
    b->world_ = this;
    // BodyWorldTransform below reads the transform, which must hold the physics pose and not an
    // interpolated one.
    PhysicsWorldImpl::PhysicsPoseScope physicsPoses(d);
    auto s = std::make_unique<BodyState>();
    s->owner = b;
    s->emptyShape = std::make_unique<btEmptyShape>();
    // No motion state is passed, so the pose is set by hand below and WriteBodyPose carries it
    // back. The empty shape and unit inertia only serve to construct the body.
    btRigidBody::btRigidBodyConstructionInfo info(b->mass(), nullptr, s->emptyShape.get(),
                                                  btVector3(1, 1, 1));
    s->body = std::make_unique<btRigidBody>(info);
    // The index tells which type the user pointer has, and Describe, MaterialOf, ColliderOf and
    // BodyOf cast by it. The pointer stays valid when s is moved, since only ownership changes
    // hands.
    s->body->setUserPointer(s.get());
    s->body->setUserIndex(static_cast<int>(ObjectKind::Body));
    b->state_.reset(std::move(s));
    BodyState& bs = *b->state_;
    bs.body->setWorldTransform(d.BodyWorldTransform(*b));
    bs.body->setInterpolationWorldTransform(bs.body->getWorldTransform());
    // RemoveBody stores the velocities in these fields, so a body taken out and added again goes
    // on moving as before.
    bs.body->setLinearVelocity(ToBt(b->pendingVelocity_));
    bs.body->setAngularVelocity(ToBt(b->pendingAngularVelocity_));
    // Remembers which transform version the pose came from, as WriteBodyPose does after its own
    // write.
    bs.transformVersion = b->transform()->version();
    d.bodies.push_back(b);
    d.RebuildBody(*b);
    d.structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    auto& d = *impl_;
    auto it = std::find(d.bodies.begin(), d.bodies.end(), b);
    if (it != d.bodies.end()) {
        // Joints are detached while the Bullet body they refer to still exists.
        d.DetachJointsOf(*b);
        d.RemoveBodyFromWorld(*b);
        BodyState& s = *b->state_;
        // Saved for a later AddBody, before the state that holds them is freed.
        b->pendingVelocity_ = FromBt(s.body->getLinearVelocity());
        b->pendingAngularVelocity_ = FromBt(s.body->getAngularVelocity());
        for (Collider* c : s.colliders)
            if (c->state_) c->state_->body = nullptr;
        for (Collider* c : s.riders)
            if (c->state_) c->state_->body = nullptr;
        d.bodies.erase(it);
        // A vehicle is built around a reference to its body, so it cannot outlive the
        // registration.
        std::erase_if(d.vehicles, [b](const std::unique_ptr<WheelVehicle>& v) { return v->body() == b; });
        // Catches colliders that point at this body but stand in neither of its lists.
        for (Collider* c : d.colliders)
            if (c->state_ && c->state_->body == b) c->state_->body = nullptr;
        d.structureDirty = true;
    }
    b->state_.reset();
    b->world_ = nullptr;
}

void PhysicsWorld::BodyChanged(Rigidbody* b) {
    if (b->state_) {
        // The mass is flagged before RebuildBody runs, while regrouping the colliders waits for
        // the next batch.
        b->state_->massDirty = true;
        impl_->RebuildBody(*b);
    }
    impl_->structureDirty = true;
}

void PhysicsWorld::AddJoint(Joint* j) {
    auto& d = *impl_;
    if (std::find(d.joints.begin(), d.joints.end(), j) != d.joints.end()) return;
    j->world_ = this;
    auto s = std::make_unique<JointState>();
    s->owner = j;
    j->state_.reset(std::move(s));
    d.joints.push_back(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    auto& d = *impl_;
    auto it = std::find(d.joints.begin(), d.joints.end(), j);
    if (it != d.joints.end()) {
        // Needs the joint's state, which is only reset further down.
        d.DestroyJoint(*j);
        d.joints.erase(it);
    }
    j->state_.reset();
    j->world_ = nullptr;
}

void PhysicsWorld::JointChanged(Joint* j, bool rebuild) {
    if (!j->state_) return;
    // Parameters are flagged in either case; only a rebuild asks for the joint itself to be made
    // anew.
    if (rebuild) j->state_->dirty = true;
    j->state_->paramsDirty = true;
}

} // namespace crumple
