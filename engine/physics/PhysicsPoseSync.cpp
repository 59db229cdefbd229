// Poses between the transforms and Bullet: game code's moves in before a step, the results out after it,
// the interpolated render poses between steps, and the sweep that stops fast bodies passing through.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelVehicle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace crumple {

// Carries poses both ways between transforms and Bullet. SyncBodyIn and SyncStandaloneIn push in
// what game code changed, found by comparing versions and signatures with those last recorded;
// SyncOut writes results back. Between steps ShowRenderPoses blends the pose saved by
// RecordStepStarts with the current one, and RestorePhysicsPoses or a PhysicsPoseScope brings the
// physics pose back. The recorded transformVersion is what tells this code's own writes from moves
// by game code, so a write has to be followed by recording it.
void PhysicsWorldImpl::FollowMovedParent(Rigidbody& rb, const Rigidbody& parent) {
    BodyState& s = *rb.state();
    btRigidBody& b = *s.body;
    if (rb.settings().isKinematic) return;
    btTransform pose = BodyWorldTransform(rb);
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    // Carried along as part of it: the parent's motion, none of its own.
    const btRigidBody& p = *parent.state()->body;
    b.setLinearVelocity(p.getVelocityInLocalPoint(pose.getOrigin() - p.getCenterOfMassPosition()));
    b.setAngularVelocity(p.getAngularVelocity());
    b.activate(true);
    if (b.getBroadphaseHandle()) world->updateSingleAabb(&b);
}

bool PhysicsWorldImpl::SyncBodyIn(Rigidbody& rb, float dt) {
    BodyState& s = *rb.state();
    btRigidBody& b = *s.body;
    Transform* t = rb.transform();
    int layer = rb.gameObject()->layer();
    // Taking the body out and adding it again makes Bullet form its pairs anew, so the collision
    // filter is asked about the new layer.
    if (layer != s.layer) {
        s.layer = layer;
        if (s.inWorld) {
            world->removeRigidBody(&b);
            world->addRigidBody(&b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
    }
    // Has to run before the child shapes are placed below, as they are set relative to appliedCom.
    UpdateBodyMass(rb);
    const bool moved = t->version() != s.transformVersion;
    if (moved) {
        btTransform pose = BodyWorldTransform(rb);
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        s.transformVersion = t->version();
        // A direct move by game code overrides a kinematic target still waiting to be reached.
        s.hasKinematicTarget = false;
        b.activate(true);
        if (b.getBroadphaseHandle()) world->updateSingleAabb(&b); // queries before the step see it there
    }
    bool childMoved = false;
    for (Collider* c : s.colliders) {
        ColliderState& cs = *c->colliderState();
        unsigned sig = PoseSignature(c->transform(), t);
        if (sig == cs.poseSignature) continue;
        cs.poseSignature = sig;
        if (!c->transform()->IsChildOf(t)) {
            structureDirty = true; // moved out from under its body
            continue;
        }
        // Scale is built into the shape, so a new child transform can't express it. The signature
        // is already stored, which leaves these flags as the only reminder to rebuild.
        if ((c->transform()->lossyScale() - cs.builtScale).sqrMagnitude() > 1e-10f) {
            cs.shapeDirty = true;
            structureDirty = true;
            continue;
        }
        btTransform bodyPose = ToBt(t->position(), t->rotation().normalized());
        // The offset is kept relative to the object, without the centre of mass, so UpdateBodyMass
        // can reuse it when only the centre changes.
        cs.offset = bodyPose.inverse() * ShapeWorldPose(*c, c->shapeCenter());
        s.compound->updateChildTransform(cs.childIndex, Shift(ToBt(s.appliedCom)) * cs.offset, false);
        childMoved = true;
    }
    if (childMoved) {
        s.compound->recalculateLocalAabb();
        if (s.vehicle) s.vehicle->InvalidateSprungMasses();
    }
    if (rb.settings().isKinematic) {
        if (s.hasKinematicTarget) b.setWorldTransform(s.kinematicTarget);
        return moved;
    }
    if (s.appliedDragDt != dt) {
        auto damping = [dt](float drag) {
            // Drag takes the share drag * dt off per step, while Bullet keeps pow(1 - damping,
            // dt). Drag 1 at dt 0.02 should keep 0.98, so damping is 1 - 0.98^50, about 0.64. Drag
            // of 50 or more at that step gives damping 1, a full stop.
            float keep = std::max(0.0f, 1.0f - drag * dt);
            return keep <= 0.0f ? 1.0f : 1.0f - std::pow(keep, 1.0f / dt);
        };
        b.setDamping(damping(rb.settings().drag), damping(rb.settings().angularDrag));
        s.appliedDragDt = dt;
    }
    btVector3 w = b.getAngularVelocity();
    float maxW = rb.settings().maxAngularVelocity;
    // Scales the spin to the cap and keeps its axis: 14 with a cap of 7 is halved.
    if (w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
    return moved;
}

void PhysicsWorldImpl::SyncStandaloneIn(Collider& c) {
    ColliderState& cs = *c.colliderState();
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
    // Without a broadphase handle the object isn't in the world, and there are no bounds to
    // update.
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

// Has to run before the step moves the bodies. It reads Bullet's pose rather than the transform,
// which may be showing a blended one.
void PhysicsWorldImpl::RecordStepStarts() {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state();
        s.hasStepStart = Interpolated(*rb);
        if (s.hasStepStart) ObjectPose(s, s.stepStartPosition, s.stepStartRotation);
    }
}

void PhysicsWorldImpl::ShowRenderPoses(float alpha) {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state();
        Transform* t = rb->transform();
        // A body moved by game code since the step keeps that pose.
        if (!s.hasStepStart || !Interpolated(*rb) || t->version() != s.transformVersion) continue;
        Vector3 position;
        Quaternion rotation;
        ObjectPose(s, position, rotation);
        // The picture trails the simulation by up to a step: a body that went from 1 to 2 is shown
        // at 1.25 for alpha 0.25.
        t->SetPositionAndRotation(Vector3::Lerp(s.stepStartPosition, position, alpha),
                                  Quaternion::Slerp(s.stepStartRotation, rotation, alpha));
        // Without this, SyncBodyIn would take the blended pose for a move by game code and
        // teleport the body to it.
        s.transformVersion = t->version();
        s.showsRenderPose = true;
        renderPosesShown = true;
    }
}

void PhysicsWorldImpl::RestorePhysicsPoses() {
    renderPosesShown = false;
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state();
        if (!s.showsRenderPose) continue;
        s.showsRenderPose = false;
        // If the version has changed, game code moved the object while the render pose was
        // showing, and that move is kept for SyncBodyIn to pick up.
        if (rb->transform()->version() == s.transformVersion) WriteBodyPose(*rb);
    }
}

// Scopes may nest: the counter lets only the outermost one swap poses, so inner ones have nothing
// to put back.
PhysicsWorldImpl::PhysicsPoseScope::PhysicsPoseScope(PhysicsWorldImpl& world)
    : world_(world), outermost_(world.physicsPoseScopes++ == 0) {
    if (!outermost_ || !world_.renderPosesShown) return;
    for (Rigidbody* rb : world_.bodies) {
        BodyState& s = *rb->state();
        Transform* t = rb->transform();
        if (!s.showsRenderPose || t->version() != s.transformVersion) continue;
        // The render pose is saved first, because WriteBodyPose overwrites it.
        shown_.push_back({rb, t->position(), t->rotation()});
        world_.WriteBodyPose(*rb);
    }
}

PhysicsWorldImpl::PhysicsPoseScope::~PhysicsPoseScope() {
    --world_.physicsPoseScopes;
    for (const Shown& sh : shown_) {
        BodyState* s = sh.body->state();
        Transform* t = sh.body->transform();
        // A body rebuilt or moved inside the scope keeps that pose.
        if (!s || !s->showsRenderPose || t->version() != s->transformVersion) continue;
        t->SetPositionAndRotation(sh.position, sh.rotation);
        s->transformVersion = t->version();
    }
}

void PhysicsWorldImpl::SyncOut() {
    for (Rigidbody* rb : bodies) {
        BodyState& s = *rb->state();
        // Sleeping bodies and kinematic ones without a target were not moved by the step, so their
        // transforms are left untouched.
        if (rb->settings().isKinematic ? !s.hasKinematicTarget : !s.body->isActive()) continue;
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
        // Leaves out the body itself, triggers, which have no contact response, and objects
        // without a user pointer. The filter asked next is the one for ordinary pairs, so what the
        // body may pass through doesn't stop it here.
        if (o == self || !o->hasContactResponse() || !o->getUserPointer()) return false;
        return filter->needBroadphaseCollision(proxy,
                                               const_cast<btBroadphaseProxy*>(self->getBroadphaseHandle()));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The normal may come in the obstacle's own space. Moving along +x into a wall with normal
        // (-1,0,0) gives a negative product and counts; a normal of (1,0,0) means the body is
        // leaving.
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
        BodyState& s = *rb->state();
        btRigidBody& b = *s.body;
        if (rb->settings().isKinematic || !b.isActive() || s.colliders.empty() || !b.getBroadphaseHandle())
            continue;
        btVector3 from = s.prePosition, to = b.getCenterOfMassPosition();
        float threshold = b.getCcdMotionThreshold();
        if ((to - from).length2() <= threshold * threshold) continue;
        btSphereShape sphere(b.getCcdSweptSphereRadius());
        btTransform a(btQuaternion::getIdentity(), from), e(btQuaternion::getIdentity(), to);
        SweepCallback cb(from, to, &b, filter.get());
        world->convexSweepTest(&sphere, a, e, cb, 0.0f);
        // A hit right at the start means the body was already touching. Putting it back there
        // would pin it in place step after step.
        if (!cb.hasHit() || cb.m_closestHitFraction <= 1e-4f) continue;
        btTransform pose = b.getWorldTransform();
        // Only the position goes back, and the rotation from the step stays: a sweep from 0 to 10
        // with fraction 0.4 ends at 4.
        pose.setOrigin(from.lerp(to, cb.m_closestHitFraction));
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
    }
}

} // namespace crumple
