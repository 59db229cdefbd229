// The colliders grouped into bodies: each body's compound of child shapes, triggers riding along, and
// standalone objects for static geometry and the character mover.
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelVehicle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

namespace {

// Counts the transform itself, so a root gives 1 and null gives 0.
int DepthOf(const Transform* t) {
    int d = 0;
    for (; t; t = t->parent())
        ++d;
    return d;
}

} // namespace

// Sorts every collider into a body's compound, a body's riders or a standalone object, then
// rebuilds only the bodies whose lists or shapes changed.
void PhysicsWorldImpl::RebuildStructure() {
    // Cleared first, so a change flagged while the rebuild runs stays pending.
    structureDirty = false;
    // Per body (in body order, never by address: the simulation must not depend on allocation): its
    // compound colliders and its trigger riders.
    std::vector<std::pair<std::vector<Collider*>, std::vector<Collider*>>> wantedLists(bodies.size());
    // The indices must be fresh before wanted() uses them, since the depth sort below can reorder
    // the bodies after each pass.
    for (size_t b = 0; b < bodies.size(); ++b)
        bodies[b]->state()->order = b;
    auto wanted = [&](Rigidbody* rb) -> std::pair<std::vector<Collider*>, std::vector<Collider*>>& {
        return wantedLists[rb->state()->order];
    };
    std::vector<Rigidbody*> changed;
    for (Collider* c : colliders) {
        ColliderState& cs = *c->colliderState();
        cs.layer = c->layer();
        cs.trigger = c->isTrigger();
        Rigidbody* rb = ResolveBody(*c, owner);
        if (!c->hasShape()) {
            cs.body = rb;
            continue;
        }
        bool rebuilt = false;
        if (cs.shapeDirty || !cs.shape) {
            // The standalone object points at the old shape, so it has to leave the world before
            // that shape is replaced.
            if (cs.object) RemoveStandalone(*c);
            BuildColliderShape(*c);
            rebuilt = true;
        }
        // A trigger on a body still gets its own object, because Bullet's no-contact-response flag
        // applies to a whole object and not to one child of a compound.
        bool standalone = !rb || c->isTrigger() || dynamic_cast<CharacterController*>(c);
        if (cs.body && cs.body != rb) changed.push_back(cs.body);
        cs.body = rb;
        if (standalone) {
            if (rb) wanted(rb).second.push_back(c);
            if (!cs.object || rebuilt || !cs.object->getBroadphaseHandle()) AddStandalone(*c);
        } else {
            RemoveStandalone(*c);
            wanted(rb).first.push_back(c);
            // A new shape under the same collider pointer leaves the lists equal, so the body is
            // marked by hand.
            if (rebuilt) changed.push_back(rb);
        }
    }
    for (size_t b = 0; b < bodies.size(); ++b) {
        Rigidbody* rb = bodies[b];
        auto& lists = wantedLists[b];
        BodyState& s = *rb->state();
        bool differs = s.colliders != lists.first || s.riders != lists.second ||
                       std::find(changed.begin(), changed.end(), rb) != changed.end();
        s.riders = lists.second;
        if (!differs) continue;
        s.colliders = lists.first;
        RebuildBody(*rb);
    }
    // Parents write their pose before their children (a child's local pose depends on it).
    std::stable_sort(bodies.begin(), bodies.end(), [](Rigidbody* a, Rigidbody* b) {
        // Stable, so bodies of equal depth keep their relative order from run to run.
        return DepthOf(a->transform()) < DepthOf(b->transform());
    });
    RebuildVehicles();
}

void PhysicsWorldImpl::BuildColliderShape(Collider& c) {
    ColliderState& cs = *c.colliderState();
    cs.builtScale = c.transform()->lossyScale();
    cs.shape = c.CreateShape(cs.builtScale);
    cs.shapeDirty = false;
    if (cs.shape && dynamic_cast<btConcaveShape*>(cs.shape.get()) == nullptr) cs.shape->setUserPointer(&cs);
}

void PhysicsWorldImpl::RemoveStandalone(Collider& c) {
    ColliderState* cs = c.colliderState();
    if (!cs || !cs->object) return;
    // No broadphase handle means the object is not in the world. One that is must be taken out
    // before it is freed, as the world keeps a plain pointer.
    if (cs->object->getBroadphaseHandle()) world->removeCollisionObject(cs->object.get());
    cs->object.reset();
}

void PhysicsWorldImpl::AddStandalone(Collider& c) {
    ColliderState& cs = *c.colliderState();
    // A repeated call replaces the old object instead of adding a second; with no shape the
    // collider ends up without one.
    RemoveStandalone(c);
    if (!cs.shape) return;
    cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.shape.get());
    o.setUserPointer(&cs);
    o.setUserIndex(static_cast<int>(ObjectKind::Collider));
    // Colliders that ride a body or move a character are kinematic, placed by the engine and not
    // by the solver; the others are static.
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
    // These filter bits let every pair through, so layer rules are not enforced by them.
    world->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::RemoveBodyFromWorld(Rigidbody& rb) {
    BodyState& s = *rb.state();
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
    // Setting a stiffness also raises this flag in Bullet, so a body going back to rigid contacts
    // must have it cleared.
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_HAS_CONTACT_STIFFNESS_DAMPING);
}

// Takes the body out of the world, builds a new compound from its colliders, recentres it on the
// centre of mass, restores pose and mass, and puts it back.
void PhysicsWorldImpl::RebuildBody(Rigidbody& rb) {
    PhysicsPoseScope physicsPoses(*this);
    BodyState& s = *rb.state();
    btRigidBody& b = *s.body;
    // A body in the world that game code has not moved since physics last wrote its pose keeps that exact
    // pose: through the transform and back it would be rounded anew at every rebuild.
    const bool keepPose = s.inWorld && s.transformVersion == rb.transform()->version();
    // Pose and old centre of mass are read now because both are overwritten below.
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
        ColliderState& cs = *c->colliderState();
        if (!cs.shape) {
            cs.childIndex = -1;
            continue;
        }
        cs.offset = inverseBody * ShapeWorldPose(*c, c->shapeCenter());
        cs.poseSignature = PoseSignature(c->transform(), bodyT);
        // Indices count only colliders that have a shape, so they match the compound's child
        // order; those without get -1.
        cs.childIndex = static_cast<int>(kept.size());
        kept.push_back(c);
        compound->addChildShape(cs.offset, cs.shape.get());
    }
    s.colliders = kept;
    // The default centre is the middle of the compound's bounding box, measured while the children
    // are still placed relative to the transform, before the shift below.
    if (!rb.settings().centerOfMassSet) {
        Vector3 center;
        if (!kept.empty()) {
            btVector3 mn, mx;
            compound->getAabb(btTransform::getIdentity(), mn, mx);
            center = FromBt((mn + mx) * 0.5f);
        }
        rb.SetGeometricCenterOfMass(center);
    }
    btVector3 com = ToBt(rb.settings().centerOfMass);
    // Bullet takes a body's origin as its centre of mass, so the children are moved to suit.
    // Passing false puts off the bounds update to the single call after the loop.
    for (size_t i = 0; i < kept.size(); ++i)
        compound->updateChildTransform(static_cast<int>(i), Shift(com) * kept[i]->colliderState()->offset,
                                       false);
    compound->recalculateLocalAabb();
    s.appliedCom = rb.settings().centerOfMass;
    if (kept.empty()) {
        b.setCollisionShape(s.emptyShape.get());
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        b.setCollisionShape(compound.get());
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Friction and restitution are set once for the whole body, from its first collider with a
        // shape.
        const PhysicMaterial& m = kept.front()->material();
        b.setFriction(m.dynamicFriction);
        b.setRestitution(m.bounciness);
    }
    ApplyContactSoftness(rb);
    // The old compound is freed here, which is why the body had to be given its new shape first.
    s.compound = std::move(compound);
    s.layer = rb.gameObject()->layer();
    btTransform pose = BodyWorldTransform(rb);
    if (keepPose) {
        pose = keptPose;
        // The origin follows the centre of mass so that the visible object stays put. If the
        // centre moves by (0, 0.5, 0) on a body turned 90° about z, the origin moves by (-0.5, 0,
        // 0).
        if (com != keptCom)
            pose.setOrigin(keptPose.getOrigin() + quatRotate(keptPose.getRotation(), com - keptCom));
    }
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    // The next rebuild compares against this version to tell whether game code has moved the body
    // since.
    s.transformVersion = bodyT->version();
    s.massDirty = true;
    // Mass is settled before the body is added, since Bullet looks at whether it is static when it
    // joins the world.
    UpdateBodyMass(rb);
    world->addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    if (s.vehicle) s.vehicle->InvalidateSprungMasses();
    for (Joint* j : joints)
        if (j->state() && (j->state()->bodyA == &rb || j->state()->bodyB == &rb))
            j->state()->paramsDirty = true;
}

} // namespace crumple
