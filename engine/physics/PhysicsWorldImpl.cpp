#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelVehicle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {

constexpr float kMaxRayLength = 1.0e5f;
constexpr float kTouchDistance = 0.005f; // a manifold point this close counts as touching

const PhysicMaterial* MaterialOf(const btCollisionObject* o) {
    if (!o || !o->getUserPointer()) return nullptr;
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        return s->colliders.empty() ? nullptr : &s->colliders.front()->material();
    }
    return &static_cast<const ColliderState*>(o->getUserPointer())->owner->material();
}

// Friction and bounciness combine as the colliders' materials say (Bullet would multiply them).
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial* ma = MaterialOf(a);
    const PhysicMaterial* mb = MaterialOf(b);
    if (!ma || !mb) return a->getFriction() * b->getFriction();
    return PhysicMaterial::Combine(ma->dynamicFriction, mb->dynamicFriction, ma->frictionCombine,
                                   mb->frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial* ma = MaterialOf(a);
    const PhysicMaterial* mb = MaterialOf(b);
    if (!ma || !mb) return a->getRestitution() * b->getRestitution();
    return PhysicMaterial::Combine(ma->bounciness, mb->bounciness, ma->bounceCombine, mb->bounceCombine);
}

struct ObjectInfo {
    int layer = 0;
    Rigidbody* body = nullptr;
    bool mover = false;
    bool trigger = false;
    bool character = false;
    bool detect = true;
};

ObjectInfo Describe(const btCollisionObject* o) {
    ObjectInfo info;
    if (!o->getUserPointer()) return info;
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        info.layer = s->layer;
        info.body = s->owner;
        info.mover = true;
        info.detect = s->owner->detectCollisions();
        return info;
    }
    auto* s = static_cast<const ColliderState*>(o->getUserPointer());
    info.layer = s->layer;
    info.body = s->body;
    info.trigger = s->trigger;
    info.character = dynamic_cast<const CharacterController*>(s->owner) != nullptr;
    info.mover = s->body || info.character;
    info.detect = !s->body || s->body->detectCollisions();
    return info;
}

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        ObjectInfo a = Describe(o0), b = Describe(o1);
        if (!a.mover && !b.mover) return false;
        if (!a.detect || !b.detect) return false;
        if (a.body && a.body == b.body) return false;
        if (a.body && b.body && !world_.BodiesCollide(*a.body, *b.body)) return false;
        // The character mover sweeps against static geometry itself.
        if ((a.character && !b.mover && !b.trigger) || (b.character && !a.mover && !a.trigger)) return false;
        return world_.LayersCollide(a.layer, b.layer);
    }

private:
    PhysicsWorld& world_;
};

int DepthOf(const Transform* t) {
    int d = 0;
    for (; t; t = t->parent())
        ++d;
    return d;
}

} // namespace

unsigned PoseSignature(const Transform* from, const Transform* stopAt) {
    unsigned sum = 0;
    for (const Transform* t = from; t && t != stopAt; t = t->parent())
        sum += t->version() * 2654435761u + 1u;
    return sum;
}

int InstanceIdOf(const Collider* c) {
    return c ? c->GetInstanceID() : 0;
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o) : owner(o) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    filter = std::make_unique<PairFilter>(o);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

PhysicsWorldImpl::~PhysicsWorldImpl() = default;

// ---- pose helpers ----

btTransform PhysicsWorldImpl::BodyWorldTransform(const Rigidbody& rb) const {
    Transform* t = rb.transform();
    btTransform pose = ToBt(t->position(), t->rotation().normalized());
    pose.setOrigin(pose(ToBt(rb.centerOfMass())));
    return pose;
}

void PhysicsWorldImpl::WriteBodyPose(Rigidbody& rb) {
    BodyState& s = *rb.state_;
    const btTransform& w = s.body->getWorldTransform();
    btVector3 objectPos = w.getOrigin() - quatRotate(w.getRotation(), ToBt(s.appliedCom));
    rb.transform()->SetPositionAndRotation(FromBt(objectPos), FromBt(w.getRotation()));
    s.transformVersion = rb.transform()->version();
}

static btTransform ShapeWorldPose(const Collider& c, Vector3 center) {
    Transform* t = c.transform();
    return ToBt(t->TransformPoint(center), t->rotation().normalized());
}

Collider* PhysicsWorldImpl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object || !object->getUserPointer()) return nullptr;
    if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(object->getUserPointer());
        if (s->colliders.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(s->colliders.size()))
            return s->colliders.front();
        return s->colliders[childIndex];
    }
    return static_cast<const ColliderState*>(object->getUserPointer())->owner;
}

Rigidbody* PhysicsWorldImpl::BodyOf(const btCollisionObject* object) const {
    if (!object || !object->getUserPointer()) return nullptr;
    if (object->getUserIndex() == static_cast<int>(ObjectKind::Body))
        return static_cast<const BodyState*>(object->getUserPointer())->owner;
    return static_cast<const ColliderState*>(object->getUserPointer())->body;
}

// ---- structure ----

void PhysicsWorldImpl::Sync(float dt) {
    lastDt = dt;
    if (structureDirty) RebuildStructure();
    // Bodies come parents first: a body below one that game code moved (a loose panel on its hinge when the
    // car is reset) goes with it, or its joint would yank it back across the distance in one step.
    std::vector<Rigidbody*> moved;
    for (Rigidbody* rb : bodies) {
        if (SyncBodyIn(*rb, dt)) {
            moved.push_back(rb);
            continue;
        }
        for (Rigidbody* parent : moved)
            if (rb->transform()->IsChildOf(parent->transform())) {
                FollowMovedParent(*rb, *parent);
                moved.push_back(rb);
                break;
            }
    }
    for (Collider* c : colliders)
        if (c->state_ && c->state_->object) SyncStandaloneIn(*c);
    if (structureDirty) RebuildStructure(); // a scale change found while syncing
}

namespace {
struct FilteredPairPurge : public btOverlapCallback {
    const btOverlapFilterCallback& filter;
    explicit FilteredPairPurge(const btOverlapFilterCallback& f) : filter(f) {}
    bool processOverlap(btBroadphasePair& pair) override {
        return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1); // true removes the pair
    }
};
} // namespace

void PhysicsWorldImpl::PurgeFilteredPairs() {
    FilteredPairPurge purge(*filter);
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
}

void PhysicsWorldImpl::PrepareQuery(bool syncTransforms) {
    if (!syncTransforms && !structureDirty) return;
    PhysicsPoseScope physicsPoses(*this);
    if (syncTransforms) return Sync(lastDt);
    if (structureDirty) RebuildStructure();
}

static Rigidbody* ResolveBody(const Collider& c, const PhysicsWorld& w) {
    if (dynamic_cast<const CharacterController*>(&c)) return nullptr;
    for (GameObject* o = c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->world() == &w && rb->state()) return rb;
    return nullptr;
}

void PhysicsWorldImpl::RebuildStructure() {
    structureDirty = false;
    // Per body (in body order, never by address: the simulation must not depend on allocation): its
    // compound colliders and its trigger riders.
    std::vector<std::pair<std::vector<Collider*>, std::vector<Collider*>>> wantedLists(bodies.size());
    for (size_t b = 0; b < bodies.size(); ++b)
        bodies[b]->state_->order = b;
    auto wanted = [&](Rigidbody* rb) -> std::pair<std::vector<Collider*>, std::vector<Collider*>>& {
        return wantedLists[rb->state_->order];
    };
    std::vector<Rigidbody*> changed;
    for (Collider* c : colliders) {
        ColliderState& cs = *c->state_;
        cs.layer = c->layer();
        cs.trigger = c->isTrigger();
        Rigidbody* rb = ResolveBody(*c, owner);
        if (!c->hasShape()) {
            cs.body = rb;
            continue;
        }
        bool rebuilt = false;
        if (cs.shapeDirty || !cs.shape) {
            if (cs.object) RemoveStandalone(*c);
            BuildColliderShape(*c);
            rebuilt = true;
        }
        bool standalone = !rb || c->isTrigger() || dynamic_cast<CharacterController*>(c);
        if (cs.body && cs.body != rb) changed.push_back(cs.body);
        cs.body = rb;
        if (standalone) {
            if (rb) wanted(rb).second.push_back(c);
            if (!cs.object || rebuilt || !cs.object->getBroadphaseHandle()) AddStandalone(*c);
        } else {
            RemoveStandalone(*c);
            wanted(rb).first.push_back(c);
            if (rebuilt) changed.push_back(rb);
        }
    }
    for (size_t b = 0; b < bodies.size(); ++b) {
        Rigidbody* rb = bodies[b];
        auto& lists = wantedLists[b];
        BodyState& s = *rb->state_;
        bool differs = s.colliders != lists.first || s.riders != lists.second ||
                       std::find(changed.begin(), changed.end(), rb) != changed.end();
        s.riders = lists.second;
        if (!differs) continue;
        s.colliders = lists.first;
        RebuildBody(*rb);
    }
    // Parents write their pose before their children (a child's local pose depends on it).
    std::stable_sort(bodies.begin(), bodies.end(), [](Rigidbody* a, Rigidbody* b) {
        return DepthOf(a->transform()) < DepthOf(b->transform());
    });
    RebuildVehicles();
}

void PhysicsWorldImpl::BuildColliderShape(Collider& c) {
    ColliderState& cs = *c.state_;
    cs.builtScale = c.transform()->lossyScale();
    cs.shape = c.CreateShape(cs.builtScale);
    cs.shapeDirty = false;
    if (cs.shape && dynamic_cast<btConcaveShape*>(cs.shape.get()) == nullptr) cs.shape->setUserPointer(&cs);
}

void PhysicsWorldImpl::RemoveStandalone(Collider& c) {
    ColliderState* cs = c.state_.get();
    if (!cs || !cs->object) return;
    if (cs->object->getBroadphaseHandle()) world->removeCollisionObject(cs->object.get());
    cs->object.reset();
}

void PhysicsWorldImpl::AddStandalone(Collider& c) {
    ColliderState& cs = *c.state_;
    RemoveStandalone(c);
    if (!cs.shape) return;
    cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.shape.get());
    o.setUserPointer(&cs);
    o.setUserIndex(static_cast<int>(ObjectKind::Collider));
    bool moving = cs.body || dynamic_cast<CharacterController*>(&c);
    int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    if (moving) o.setActivationState(DISABLE_DEACTIVATION);
    o.setFriction(c.material().dynamicFriction);
    o.setRestitution(c.material().bounciness);
    o.setWorldTransform(ShapeWorldPose(c, c.shapeCenter()));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    cs.poseSignature = PoseSignature(c.transform(), nullptr);
    world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::RemoveBodyFromWorld(Rigidbody& rb) {
    BodyState& s = *rb.state_;
    if (!s.inWorld) return;
    world->removeRigidBody(s.body.get());
    s.inWorld = false;
}

// A soft body's contacts push back as a spring and damper; a rigid one's (the default) as a hard stop.
static void ApplyContactSoftness(const Rigidbody& rb) {
    btRigidBody& b = *rb.state()->body;
    if (rb.contactStiffness() > 0.0f) {
        b.setContactStiffnessAndDamping(rb.contactStiffness(), rb.contactDamping());
        return;
    }
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING);
}

void PhysicsWorldImpl::RebuildBody(Rigidbody& rb) {
    PhysicsPoseScope physicsPoses(*this);
    BodyState& s = *rb.state_;
    btRigidBody& b = *s.body;
    // A body in the world that game code has not moved since physics last wrote its pose keeps that exact
    // pose: through the transform and back it would be rounded anew at every rebuild.
    const bool keepPose = s.inWorld && s.transformVersion == rb.transform()->version();
    const btTransform keptPose = b.getWorldTransform();
    const btVector3 keptCom = ToBt(s.appliedCom);
    RemoveBodyFromWorld(rb);
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(s.colliders.size()));
    std::vector<btTransform> offsets;
    Transform* bodyT = rb.transform();
    btTransform bodyPose = ToBt(bodyT->position(), bodyT->rotation().normalized());
    btTransform inverseBody = bodyPose.inverse();
    std::vector<Collider*> kept;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->state_;
        if (!cs.shape) {
            cs.childIndex = -1;
            continue;
        }
        cs.offset = inverseBody * ShapeWorldPose(*c, c->shapeCenter());
        cs.poseSignature = PoseSignature(c->transform(), bodyT);
        cs.childIndex = static_cast<int>(kept.size());
        kept.push_back(c);
        compound->addChildShape(cs.offset, cs.shape.get());
    }
    s.colliders = kept;
    if (!rb.centerOfMassSet_) {
        Vector3 center;
        if (!kept.empty()) {
            btVector3 mn, mx;
            compound->getAabb(btTransform::getIdentity(), mn, mx);
            center = FromBt((mn + mx) * 0.5f);
        }
        rb.centerOfMass_ = center;
    }
    btVector3 com = ToBt(rb.centerOfMass_);
    for (size_t i = 0; i < kept.size(); ++i)
        compound->updateChildTransform(static_cast<int>(i), Shift(com) * kept[i]->state_->offset, false);
    compound->recalculateLocalAabb();
    s.appliedCom = rb.centerOfMass_;
    if (kept.empty()) {
        b.setCollisionShape(s.emptyShape.get());
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        b.setCollisionShape(compound.get());
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        const PhysicMaterial& m = kept.front()->material();
        b.setFriction(m.dynamicFriction);
        b.setRestitution(m.bounciness);
    }
    ApplyContactSoftness(rb);
    s.compound = std::move(compound);
    s.layer = rb.gameObject()->layer();
    btTransform pose = BodyWorldTransform(rb);
    if (keepPose) {
        pose = keptPose;
        if (com != keptCom)
            pose.setOrigin(keptPose.getOrigin() + quatRotate(keptPose.getRotation(), com - keptCom));
    }
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    s.transformVersion = bodyT->version();
    s.massDirty = true;
    UpdateBodyMass(rb);
    world->addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    if (s.vehicle) s.vehicle->InvalidateSprungMasses();
    for (Joint* j : joints)
        if (j->state_ && (j->state_->bodyA == &rb || j->state_->bodyB == &rb)) j->state_->paramsDirty = true;
}

void PhysicsWorldImpl::UpdateBodyMass(Rigidbody& rb) {
    if (!rb.state_) return;
    BodyState& s = *rb.state_;
    btRigidBody& b = *s.body;
    Vector3 com = rb.centerOfMass_;
    if ((com - s.appliedCom).sqrMagnitude() > 0.0f) {
        // Keep the object where it is: only the body frame moves with the centre of mass.
        btTransform w = b.getWorldTransform();
        btVector3 oldCom = quatRotate(w.getRotation(), ToBt(s.appliedCom));
        btVector3 newCom = quatRotate(w.getRotation(), ToBt(com));
        btVector3 objectPos = w.getOrigin() - oldCom;
        for (Collider* c : s.colliders)
            s.compound->updateChildTransform(c->state_->childIndex, Shift(ToBt(com)) * c->state_->offset,
                                             false);
        if (s.compound) s.compound->recalculateLocalAabb();
        b.setLinearVelocity(b.getLinearVelocity() + b.getAngularVelocity().cross(newCom - oldCom));
        w.setOrigin(objectPos + newCom);
        b.setWorldTransform(w);
        b.setInterpolationWorldTransform(w);
        s.appliedCom = com;
        if (s.vehicle) s.vehicle->InvalidateSprungMasses();
        for (Joint* j : joints)
            if (j->state_ && (j->state_->bodyA == &rb || j->state_->bodyB == &rb))
                j->state_->paramsDirty = true;
    }
    if (!s.massDirty) return;
    s.massDirty = false;
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY); // gravity is per body (useGravity)
    int flags = b.getCollisionFlags();
    if (rb.isKinematic_) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setActivationState(DISABLE_DEACTIVATION);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(1, 1, 1);
        if (rb.inertiaTensorSet_) {
            inertia = ToBt(rb.inertiaTensor_);
        } else if (!s.colliders.empty()) {
            s.compound->calculateLocalInertia(rb.mass_, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.4f * rb.mass_ * 0.25f);
        }
        b.setMassProps(rb.mass_, inertia);
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.setGravity(rb.useGravity_ ? ToBt(owner.gravity()) : btVector3(0, 0, 0));
    int f = rb.constraints_;
    using RC = RigidbodyConstraints;
    b.setLinearFactor(btVector3(f & RC::FreezePositionX ? 0 : 1, f & RC::FreezePositionY ? 0 : 1,
                                f & RC::FreezePositionZ ? 0 : 1));
    b.setAngularFactor(btVector3(f & RC::FreezeRotationX ? 0 : 1, f & RC::FreezeRotationY ? 0 : 1,
                                 f & RC::FreezeRotationZ ? 0 : 1));
    b.updateInertiaTensor();
    float linearSleep = std::sqrt(2.0f * rb.sleepThreshold_);
    b.setSleepingThresholds(linearSleep, linearSleep);
    // Continuous collision for anything that moves more than about half its thickness in one step.
    float half = 0.5f;
    if (!s.colliders.empty()) {
        btVector3 mn, mx;
        s.compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 e = (mx - mn) * 0.5f;
        half = std::max(0.01f, std::min(e.x(), std::min(e.y(), e.z())));
    }
    b.setCcdMotionThreshold(half * 0.5f);
    b.setCcdSweptSphereRadius(half * 0.8f);
    s.appliedDragDt = -1.0f;
}

// ---- per-step sync ----

void PhysicsWorldImpl::FollowMovedParent(Rigidbody& rb, const Rigidbody& parent) {
    BodyState& s = *rb.state_;
    btRigidBody& b = *s.body;
    if (rb.isKinematic_) return;
    btTransform pose = BodyWorldTransform(rb);
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    // Carried along as part of it: the parent's motion, none of its own.
    const btRigidBody& p = *parent.state_->body;
    b.setLinearVelocity(p.getVelocityInLocalPoint(pose.getOrigin() - p.getCenterOfMassPosition()));
    b.setAngularVelocity(p.getAngularVelocity());
    b.activate(true);
    if (b.getBroadphaseHandle()) world->updateSingleAabb(&b);
}

bool PhysicsWorldImpl::SyncBodyIn(Rigidbody& rb, float dt) {
    BodyState& s = *rb.state_;
    btRigidBody& b = *s.body;
    Transform* t = rb.transform();
    int layer = rb.gameObject()->layer();
    if (layer != s.layer) {
        s.layer = layer;
        if (s.inWorld) {
            world->removeRigidBody(&b);
            world->addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
    }
    UpdateBodyMass(rb);
    const bool moved = t->version() != s.transformVersion;
    if (moved) {
        btTransform pose = BodyWorldTransform(rb);
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        s.transformVersion = t->version();
        s.hasKinematicTarget = false;
        b.activate(true);
        if (b.getBroadphaseHandle()) world->updateSingleAabb(&b); // queries before the step see it there
    }
    bool childMoved = false;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->state_;
        unsigned sig = PoseSignature(c->transform(), t);
        if (sig == cs.poseSignature) continue;
        cs.poseSignature = sig;
        if (!c->transform()->IsChildOf(t)) {
            structureDirty = true; // moved out from under its body
            continue;
        }
        if ((c->transform()->lossyScale() - cs.builtScale).sqrMagnitude() > 1e-10f) {
            cs.shapeDirty = true;
            structureDirty = true;
            continue;
        }
        btTransform bodyPose = ToBt(t->position(), t->rotation().normalized());
        cs.offset = bodyPose.inverse() * ShapeWorldPose(*c, c->shapeCenter());
        s.compound->updateChildTransform(cs.childIndex, Shift(ToBt(s.appliedCom)) * cs.offset, false);
        childMoved = true;
    }
    if (childMoved) {
        s.compound->recalculateLocalAabb();
        if (s.vehicle) s.vehicle->InvalidateSprungMasses();
    }
    if (rb.isKinematic_) {
        if (s.hasKinematicTarget) b.setWorldTransform(s.kinematicTarget);
        return moved;
    }
    if (s.appliedDragDt != dt) {
        auto damping = [dt](float drag) {
            float keep = std::max(0.0f, 1.0f - drag * dt);
            return keep <= 0.0f ? 1.0f : 1.0f - std::pow(keep, 1.0f / dt);
        };
        b.setDamping(damping(rb.drag_), damping(rb.angularDrag_));
        s.appliedDragDt = dt;
    }
    btVector3 w = b.getAngularVelocity();
    float maxW = rb.maxAngularVelocity_;
    if (w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
    return moved;
}

void PhysicsWorldImpl::SyncStandaloneIn(Collider& c) {
    ColliderState& cs = *c.state_;
    btCollisionObject& o = *cs.object;
    int layer = c.layer();
    if (layer != cs.layer || c.isTrigger() != cs.trigger) {
        cs.layer = layer;
        cs.trigger = c.isTrigger();
        structureDirty = true;
        AddStandalone(c);
        return;
    }
    unsigned sig = PoseSignature(c.transform(), nullptr);
    if (sig == cs.poseSignature) return;
    cs.poseSignature = sig;
    // Re-parented under (or away from) a body: the colliders are regrouped at the next sync.
    bool bodyChanged =
        cs.body ? !c.transform()->IsChildOf(cs.body->transform()) : ResolveBody(c, owner) != nullptr;
    if (bodyChanged) structureDirty = true;
    if ((c.transform()->lossyScale() - cs.builtScale).sqrMagnitude() > 1e-10f) {
        cs.shapeDirty = true;
        structureDirty = true;
        return;
    }
    o.setWorldTransform(ShapeWorldPose(c, c.shapeCenter()));
    if (o.getBroadphaseHandle()) world->updateSingleAabb(&o);
}

// The object pose of a body from Bullet's body pose (which sits at the centre of mass).
static void ObjectPose(const BodyState& s, Vector3& position, Quaternion& rotation) {
    const btTransform& w = s.body->getWorldTransform();
    position = FromBt(w.getOrigin() - quatRotate(w.getRotation(), ToBt(s.appliedCom)));
    rotation = FromBt(w.getRotation());
}

static bool Interpolated(const Rigidbody& rb) {
    return rb.interpolation() == RigidbodyInterpolation::Interpolate && !rb.isKinematic();
}

void PhysicsWorldImpl::RecordStepStarts() {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state_;
        s.hasStepStart = Interpolated(*rb);
        if (s.hasStepStart) ObjectPose(s, s.stepStartPosition, s.stepStartRotation);
    }
}

void PhysicsWorldImpl::ShowRenderPoses(float alpha) {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state_;
        Transform* t = rb->transform();
        // A body moved by game code since the step keeps that pose.
        if (!s.hasStepStart || !Interpolated(*rb) || t->version() != s.transformVersion) continue;
        Vector3 position;
        Quaternion rotation;
        ObjectPose(s, position, rotation);
        t->SetPositionAndRotation(Vector3::Lerp(s.stepStartPosition, position, alpha),
                                  Quaternion::Slerp(s.stepStartRotation, rotation, alpha));
        s.transformVersion = t->version();
        s.showsRenderPose = true;
        renderPosesShown = true;
    }
}

void PhysicsWorldImpl::RestorePhysicsPoses() {
    renderPosesShown = false;
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state_;
        if (!s.showsRenderPose) continue;
        s.showsRenderPose = false;
        if (rb->transform()->version() == s.transformVersion) WriteBodyPose(*rb);
    }
}

PhysicsWorldImpl::PhysicsPoseScope::PhysicsPoseScope(PhysicsWorldImpl& world)
    : world_(world), outermost_(world.physicsPoseScopes++ == 0) {
    if (!outermost_ || !world_.renderPosesShown) return;
    for (Rigidbody* rb : world_.bodies) {
        BodyState& s = *rb->state_;
        Transform* t = rb->transform();
        if (!s.showsRenderPose || t->version() != s.transformVersion) continue;
        shown_.push_back({rb, t->position(), t->rotation()});
        world_.WriteBodyPose(*rb);
    }
}

PhysicsWorldImpl::PhysicsPoseScope::~PhysicsPoseScope() {
    --world_.physicsPoseScopes;
    for (const Shown& sh : shown_) {
        BodyState* s = sh.body->state_.get();
        Transform* t = sh.body->transform();
        // A body rebuilt or moved inside the scope keeps that pose.
        if (!s || !s->showsRenderPose || t->version() != s->transformVersion) continue;
        t->SetPositionAndRotation(sh.position, sh.rotation);
        s->transformVersion = t->version();
    }
}

void PhysicsWorldImpl::SyncOut() {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state_;
        if (rb->isKinematic_ ? !s.hasKinematicTarget : !s.body->isActive()) continue;
        WriteBodyPose(*rb);
    }
}

namespace {

// Nearest solid obstacle of a sphere swept along a body's motion in the step.
struct SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const btOverlapFilterCallback* filter;
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me,
                  const btOverlapFilterCallback* f)
        : ClosestConvexResultCallback(from, to), self(me), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse() || !o->getUserPointer()) return false;
        return filter->needBroadphaseCollision(proxy,
                                               const_cast<btBroadphaseProxy*>(self->getBroadphaseHandle()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Only obstacles the body runs into, not ones it leaves.
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

} // namespace

void PhysicsWorldImpl::ClampFastMotion() {
    // Bullet sweeps only convex bodies; ours are compounds, so fast bodies are swept here: a body that
    // passed through something this step is put back where it met it (its velocity is kept, and the next
    // step's contact stops it).
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state_;
        btRigidBody& b = *s.body;
        if (rb->isKinematic_ || !b.isActive() || s.colliders.empty() || !b.getBroadphaseHandle()) continue;
        btVector3 from = s.prePosition, to = b.getCenterOfMassPosition();
        float threshold = b.getCcdMotionThreshold();
        if ((to - from).length2() <= threshold * threshold) continue;
        btSphereShape sphere(b.getCcdSweptSphereRadius());
        btTransform a(btQuaternion::getIdentity(), from), e(btQuaternion::getIdentity(), to);
        SweepCallback cb(from, to, &b, filter.get());
        world->convexSweepTest(&sphere, a, e, cb, 0.0f);
        if (!cb.hasHit() || cb.m_closestHitFraction <= 1e-4f) continue;
        btTransform pose = b.getWorldTransform();
        pose.setOrigin(from.lerp(to, cb.m_closestHitFraction));
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
    }
}

// The safety net under every contact, joint and wheel: in one step a body ends no faster than twice the
// fastest start speed among the bodies it touches, directly or through others (a light body struck by a
// heavy one leaves at up to twice its speed), plus what gravity and a car's own drive add. Anything beyond
// is energy the solver made up (a body pushed out of another, soft contacts squeezed); it is taken off, and
// the body named once in the log.
void PhysicsWorldImpl::LimitContactGains(float dt) {
    constexpr float kDriveAllowance = 2.0f; // m/s a step: a car's wheels and springs at their hardest
    const size_t n = bodies.size();
    std::vector<size_t> group(n);
    std::vector<float> fastest(n);
    for (size_t i = 0; i < n; ++i) {
        group[i] = i;
        bodies[i]->state_->order = i;
        fastest[i] = bodies[i]->state_->startLinear.length();
    }
    auto root = [&group](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    auto bodyIndex = [](const btCollisionObject* o) -> long {
        if (!o || o->getUserIndex() != static_cast<int>(ObjectKind::Body) || !o->getUserPointer()) return -1;
        const auto* s = static_cast<const BodyState*>(o->getUserPointer());
        return s->owner->isKinematic_ ? -1 : static_cast<long>(s->order);
    };
    // Bodies that touch share a group; a kinematic body or moving static object adds its own speed only.
    auto touch = [&](const btCollisionObject* a, const btCollisionObject* b) {
        long ia = bodyIndex(a), ib = bodyIndex(b);
        if (ia >= 0 && ib >= 0) {
            size_t ra = root(static_cast<size_t>(ia)), rb = root(static_cast<size_t>(ib));
            if (ra != rb) {
                group[ra] = rb;
                fastest[rb] = std::max(fastest[rb], fastest[ra]);
            }
            return;
        }
        long dynamicSide = ia >= 0 ? ia : ib;
        const btCollisionObject* other = ia >= 0 ? b : a;
        if (dynamicSide < 0 || !other) return;
        if (const btRigidBody* r = btRigidBody::upcast(other)) {
            size_t rd = root(static_cast<size_t>(dynamicSide));
            fastest[rd] = std::max(fastest[rd], r->getLinearVelocity().length());
        }
    };
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0) touch(m->getBody0(), m->getBody1());
    }
    for (const auto& v : vehicles) {
        if (!v->body()->state_) continue;
        for (WheelCollider* w : v->wheels()) {
            WheelState* ws = w->state();
            Rigidbody* ground =
                ws && ws->grounded && ws->hit.collider ? ws->hit.collider->attachedRigidbody() : nullptr;
            if (!ground || !ground->state_) continue;
            touch(ground->state_->body.get(), v->body()->state_->body.get());
            // A spinning tyre may fling what it stands on at its rim speed (the engine's work, not the
            // solver's).
            size_t g = root(ground->state_->order);
            fastest[g] = std::max(fastest[g], std::fabs(ws->omega) * w->radius());
        }
    }
    for (Joint* j : joints) {
        JointState* js = j->state_.get();
        if (!js || !js->constraint || !js->bodyA || !js->bodyA->state_) continue;
        const btCollisionObject* other =
            js->bodyB && js->bodyB->state_ ? js->bodyB->state_->body.get() : nullptr;
        touch(js->bodyA->state_->body.get(), other);
    }
    const float fall = owner.gravity().magnitude() * dt;
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* rb = bodies[i];
        BodyState& s = *rb->state_;
        btRigidBody& b = *s.body;
        if (rb->isKinematic_ || !b.isActive()) continue;
        float before = s.startLinear.length();
        float limit = 2.0f * fastest[root(i)] + fall + kDriveAllowance;
        float now = b.getLinearVelocity().length();
        if (now <= limit) continue;
        float keep = limit / now;
        b.setLinearVelocity(b.getLinearVelocity() * keep);
        b.setAngularVelocity(b.getAngularVelocity() * keep);
        if (s.reportedGain) continue;
        s.reportedGain = true;
        Log::Error("[{0}] went from {1:.1f} to {2:.1f} m/s in one physics step; held to {3:.1f} m/s",
                   rb->name(), before, now, limit);
    }
}

void PhysicsWorldImpl::RebuildVehicles() {
    std::vector<std::unique_ptr<WheelVehicle>> next;
    for (Rigidbody* rb : bodies)
        rb->state_->vehicle = nullptr;
    for (Collider* c : colliders) {
        auto* wheel = dynamic_cast<WheelCollider*>(c);
        if (!wheel || !c->state_->body) continue;
        Rigidbody* rb = c->state_->body;
        auto it = std::find_if(next.begin(), next.end(), [rb](auto& v) { return v->body() == rb; });
        if (it == next.end()) {
            // Keep the vehicle's run-time state (rest timer) when it already existed.
            auto old = std::find_if(vehicles.begin(), vehicles.end(),
                                    [rb](auto& v) { return v && v->body() == rb; });
            if (old != vehicles.end()) {
                next.push_back(std::move(*old));
                next.back()->wheels().clear();
            } else {
                next.push_back(std::make_unique<WheelVehicle>(*this, *rb));
            }
            it = next.end() - 1;
        }
        (*it)->wheels().push_back(wheel);
    }
    for (auto& v : next) {
        v->body()->state_->vehicle = v.get();
        v->InvalidateSprungMasses();
    }
    vehicles = std::move(next);
}

void PhysicsWorldImpl::StepVehicles(float dt) {
    for (auto& v : vehicles)
        v->Step(dt);
}

// ---- queries ----

namespace {

struct RayCallback : public btCollisionWorld::RayResultCallback {
    const PhysicsWorldImpl& w;
    int mask;
    bool triggers;
    const btCollisionObject* ignoreBody;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all;
    RaycastHit best;
    bool found = false;

    RayCallback(const PhysicsWorldImpl& world, int m, bool t, const btCollisionObject* ignore, btVector3 f,
                btVector3 e, float len, std::vector<RaycastHit>* out)
        : w(world), mask(m), triggers(t), ignoreBody(ignore), from(f), to(e), length(len), all(out) {
        // Triangle meshes are hit from both sides: Bullet's plane reports its faces as back faces.
        m_flags = 0;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != ignoreBody && o->getUserPointer() != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = w.ColliderOf(r.m_collisionObject, child);
        if (!c || !((mask >> c->layer()) & 1)) return m_closestHitFraction;
        if (c->isTrigger() && !triggers) return m_closestHitFraction;
        if (ignoreBody) {
            Rigidbody* hb = w.BodyOf(r.m_collisionObject);
            if (hb && hb->state() && hb->state()->body.get() == ignoreBody) return m_closestHitFraction;
        }
        // A ray that starts inside a collider does not hit it (Bullet reports it at distance 0).
        if (r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = FromBt(n.normalized());
        hit.distance = r.m_hitFraction * length;
        hit.collider = c;
        hit.rigidbody = w.BodyOf(r.m_collisionObject);
        bool concave = r.m_collisionObject->getCollisionShape()->isConcave();
        hit.triangleIndex = concave && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            // One entry per collider, the nearest (a plane can report twice).
            for (RaycastHit& h : *all)
                if (h.collider.get() == c) {
                    if (hit.distance < h.distance) h = hit;
                    return m_closestHitFraction;
                }
            all->push_back(hit);
            return m_closestHitFraction;
        }
        if (!found || hit.distance < best.distance) {
            best = hit;
            found = true;
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

} // namespace

namespace {

struct CandidateCollector : public btBroadphaseAabbCallback {
    const btCollisionObject* ignore;
    std::vector<const btCollisionObject*>& out;
    CandidateCollector(const btCollisionObject* i, std::vector<const btCollisionObject*>& o)
        : ignore(i), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o != ignore && o->getUserPointer() && o->hasContactResponse()) out.push_back(o);
        return true;
    }
};

} // namespace

void PhysicsWorldImpl::CollectRayCandidates(const btVector3& aabbMin, const btVector3& aabbMax,
                                            const btCollisionObject* ignore,
                                            std::vector<const btCollisionObject*>& out) {
    out.clear();
    CandidateCollector collector(ignore, out);
    broadphase.aabbTest(aabbMin, aabbMax, collector);
    // A body told to ignore the vehicle (its own lost wheel) is not ground for its wheels either.
    if (Rigidbody* self = ignore ? Describe(ignore).body : nullptr)
        std::erase_if(out, [&](const btCollisionObject* o) {
            Rigidbody* other = Describe(o).body;
            return other && !owner.BodiesCollide(*self, *other);
        });
    // Broadphase order depends on tree balancing; the nearest hit does not, ties aside: keep it stable.
    std::sort(out.begin(), out.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
}

bool PhysicsWorldImpl::RayAgainst(const std::vector<const btCollisionObject*>& candidates,
                                  const btVector3& from, const btVector3& dir, float length, int layerMask,
                                  RawRayHit& hit) {
    bool found = false;
    float best = length;
    for (const btCollisionObject* o : candidates) {
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == STATIC_PLANE_PROXYTYPE) {
            // Planes are the usual ground: intersect them directly.
            Collider* c = ColliderOf(o, -1);
            if (!c || !((layerMask >> c->layer()) & 1)) continue;
            auto* plane = static_cast<const btStaticPlaneShape*>(shape);
            const btTransform& t = o->getWorldTransform();
            btVector3 n = t.getBasis() * plane->getPlaneNormal();
            float constant = plane->getPlaneConstant() + n.dot(t.getOrigin());
            float along = n.dot(dir);
            if (std::fabs(along) < 1e-8f) continue;
            float distance = (constant - n.dot(from)) / along;
            if (distance <= 1e-5f || distance >= best) continue;
            best = distance;
            found = true;
            hit.point = from + dir * distance;
            hit.normal = along < 0 ? n : -n;
            hit.distance = distance;
            hit.collider = c;
            hit.body = BodyOf(o);
            continue;
        }
        btVector3 shortTo = from + dir * best;
        RayCallback cb(*this, layerMask, false, nullptr, from, shortTo, best, nullptr);
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), shortTo);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), shape,
                                        o->getWorldTransform(), cb);
        if (!cb.found || cb.best.distance >= best) continue;
        best = cb.best.distance;
        hit.point = ToBt(cb.best.point);
        hit.normal = ToBt(cb.best.normal);
        hit.distance = cb.best.distance;
        hit.collider = cb.best.collider.get();
        hit.body = cb.best.rigidbody.get();
        found = true;
    }
    return found;
}

namespace {

struct OverlapCallback : public btCollisionWorld::ContactResultCallback {
    const PhysicsWorldImpl& w;
    const btCollisionObject& probe;
    int mask;
    bool triggers;
    std::vector<Ref<Collider>>& out;

    OverlapCallback(const PhysicsWorldImpl& world, const btCollisionObject& p, int m, bool t,
                    std::vector<Ref<Collider>>& o)
        : w(world), probe(p), mask(m), triggers(t), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (cp.getDistance() > 0.0f) return 0.0f; // within the margins only
        bool probeFirst = a->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? b->getCollisionObject() : a->getCollisionObject();
        Collider* c = w.ColliderOf(other, probeFirst ? indexB : indexA);
        if (!c || !((mask >> c->layer()) & 1) || (c->isTrigger() && !triggers)) return 0.0f;
        for (const Ref<Collider>& seen : out)
            if (seen.get() == c) return 0.0f;
        out.emplace_back(c);
        return 0.0f;
    }
};

} // namespace

void PhysicsWorldImpl::BoxQuery(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                bool hitTriggers, std::vector<Ref<Collider>>& out) {
    if (!center.IsFinite() || !halfExtents.IsFinite()) return;
    btBoxShape box(ToBt(Vector3::Max(halfExtents, Vector3::one() * 0.001f)));
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(ToBt(center, orientation.normalized()));
    OverlapCallback callback(*this, probe, layerMask, hitTriggers, out);
    world->contactTest(&probe, callback);
}

bool PhysicsWorldImpl::RayQuery(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                bool hitTriggers, std::vector<RaycastHit>* all, RaycastHit* nearest,
                                const btCollisionObject* ignoreBody) {
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return false;
    float len = direction.magnitude();
    if (len < 1e-6f || maxDistance <= 0.0f) return false;
    Vector3 dir = direction / len;
    float length = std::min(maxDistance, kMaxRayLength);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(*this, layerMask, hitTriggers, ignoreBody, from, to, length, all);
    world->rayTest(from, to, cb);
    if (all) return !all->empty();
    if (cb.found && nearest) *nearest = cb.best;
    return cb.found;
}

// ---- contact and trigger messages ----

namespace {

template <typename F> void SendTo(GameObject* o, F&& call) {
    if (!o || !o->IsAlive() || o->pendingDestroy() || !o->activeInHierarchy()) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(o->components().size());
    for (auto& c : o->components())
        targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get())
            if (!c->pendingDestroy()) call(*c);
}

// The objects that hear about a collider's contacts: its body's object, and its own when that differs.
// Handles, not pointers: an earlier handler may have destroyed either side already.
template <typename F>
void SendToReceivers(const Ref<Collider>& collider, const Ref<Rigidbody>& body, F&& call) {
    Collider* c = collider.get();
    if (!c) return;
    Ref<GameObject> own(c->gameObject());
    Ref<GameObject> bodyObject(body ? body->gameObject() : nullptr);
    if (bodyObject) SendTo(bodyObject.get(), call);
    if (own && own.get() != bodyObject.get()) SendTo(own.get(), call);
}

enum class Phase { Enter, Stay, Exit };

btVector3 PointVelocity(const Rigidbody* rb, const btVector3& p) {
    if (!rb || !rb->state()) return btVector3(0, 0, 0);
    const BodyState& s = *rb->state();
    return s.preLinear + s.preAngular.cross(p - s.body->getCenterOfMassPosition());
}

Collision MakeCollision(const PairRecord& r, bool forA) {
    Collision col;
    Collider* self = forA ? r.colliderA.get() : r.colliderB.get();
    Collider* other = forA ? r.colliderB.get() : r.colliderA.get();
    Rigidbody* selfBody = forA ? r.bodyA.get() : r.bodyB.get();
    Rigidbody* otherBody = forA ? r.bodyB.get() : r.bodyA.get();
    col.collider = other;
    col.thisCollider = self;
    col.rigidbody = otherBody;
    btVector3 impulse(0, 0, 0);
    btVector3 relative(0, 0, 0);
    for (const PairPoint& p : r.points) {
        ContactPoint cp;
        btVector3 mid = (p.onA + p.onB) * 0.5f;
        cp.point = FromBt(mid);
        cp.normal = FromBt(forA ? p.normalOnB : -p.normalOnB);
        cp.separation = p.distance;
        cp.thisCollider = self;
        cp.otherCollider = other;
        col.contacts.push_back(cp);
        impulse += forA ? p.impulseOnA : -p.impulseOnA;
        relative += PointVelocity(otherBody, mid) - PointVelocity(selfBody, mid);
    }
    if (!r.points.empty()) relative /= static_cast<btScalar>(r.points.size());
    col.impulse = FromBt(impulse);
    col.relativeVelocity = FromBt(relative);
    return col;
}

void Deliver(const PairRecord& r, Phase phase) {
    if (!r.colliderA || !r.colliderB) return;
    if (r.trigger) {
        auto send = [phase](const Ref<Collider>& other) {
            return [phase, other](Component& c) {
                Collider* o = other.get();
                if (!o) return;
                if (phase == Phase::Enter)
                    c.OnTriggerEnter(*o);
                else if (phase == Phase::Stay)
                    c.OnTriggerStay(*o);
                else
                    c.OnTriggerExit(*o);
            };
        };
        SendToReceivers(r.colliderA, r.bodyA, send(r.colliderB));
        SendToReceivers(r.colliderB, r.bodyB, send(r.colliderA));
        return;
    }
    auto send = [phase](Collision col) {
        return [phase, col = std::move(col)](Component& c) {
            if (phase == Phase::Enter)
                c.OnCollisionEnter(col);
            else if (phase == Phase::Stay)
                c.OnCollisionStay(col);
            else
                c.OnCollisionExit(col);
        };
    };
    SendToReceivers(r.colliderA, r.bodyA, send(MakeCollision(r, true)));
    if (r.colliderB) SendToReceivers(r.colliderB, r.bodyB, send(MakeCollision(r, false)));
}

} // namespace

void PhysicsWorldImpl::CollectAndSendMessages() {
    std::map<PairKey, PairRecord> current;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            bool touching = trigger ? pt.getDistance() < 0.0f
                                    : (pt.getDistance() <= kTouchDistance || pt.getAppliedImpulse() > 0.0f);
            if (!touching) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (trigger && !c0->isTrigger() && !c1->isTrigger()) continue;
            bool swap = InstanceIdOf(c1) < InstanceIdOf(c0);
            PairKey key{InstanceIdOf(swap ? c1 : c0), InstanceIdOf(swap ? c0 : c1)};
            PairRecord& rec = current[key];
            if (!rec.colliderA) {
                rec.colliderA = swap ? c1 : c0;
                rec.colliderB = swap ? c0 : c1;
                rec.bodyA = BodyOf(swap ? o1 : o0);
                rec.bodyB = BodyOf(swap ? o0 : o1);
                rec.trigger = trigger;
            }
            if (trigger) continue;
            PairPoint p;
            btVector3 impulse0 = pt.m_normalWorldOnB * pt.getAppliedImpulse() +
                                 pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                 pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            p.onA = swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
            p.onB = swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
            p.normalOnB = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            p.distance = pt.getDistance();
            p.impulseOnA = swap ? -impulse0 : impulse0;
            rec.points.push_back(p);
        }
    }
    // Merge walk over the two sorted maps: enter, stay, exit in pair order.
    std::map<PairKey, PairRecord> previous = std::move(previousPairs);
    previousPairs = current;
    auto pit = previous.begin();
    auto cit = current.begin();
    while (pit != previous.end() || cit != current.end()) {
        if (cit == current.end() || (pit != previous.end() && pit->first < cit->first)) {
            PairRecord gone = pit->second;
            gone.points.clear(); // the colliders no longer touch
            Deliver(gone, Phase::Exit);
            ++pit;
        } else if (pit == previous.end() || cit->first < pit->first) {
            Deliver(cit->second, Phase::Enter);
            ++cit;
        } else {
            Deliver(cit->second, Phase::Stay);
            ++pit;
            ++cit;
        }
    }
}

} // namespace crumple
