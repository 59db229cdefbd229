/*
 * Keeps a body's settings and passes them, along with velocities, forces and poses, to the Bullet
 * body held in state_ once there is one. Setters take one of several routes: they write to the
 * Bullet body, mark the state for a later update, or tell the world through BodyChanged. Ordinary
 * pose changes go to the transform, while kinematic moves are stored as a target. Bullet's frame
 * sits at the centre of mass, so code that crosses between it and the object pose must add or
 * remove the rotated centre offset.
 */
#include "engine/physics/Rigidbody.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Rigidbody)
CRUMPLE_REGISTER_ENUM(RigidbodyInterpolation, {"None", RigidbodyInterpolation::None},
                      {"Interpolate", RigidbodyInterpolation::Interpolate},
                      {"Extrapolate", RigidbodyInterpolation::Extrapolate})
CRUMPLE_REGISTER_ENUM(CollisionDetectionMode, {"Discrete", CollisionDetectionMode::Discrete},
                      {"Continuous", CollisionDetectionMode::Continuous},
                      {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
                      {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative})
namespace {
// Null both without a state and with a state that has no Bullet body yet, so callers need a single
// check.
btRigidBody* BodyOf(const NoCopy<BodyState>& s) {
    return s ? s->body.get() : nullptr;
}
float FixedDt() {
    Engine* e = Engine::TryCurrent();
    return e ? e->time().fixedDeltaTime : 0.02f;
}
} // namespace

// Copies the component base and the settings only. The world registration, Bullet state and
// pending velocities are not taken over, so two components never share one Bullet body.
Rigidbody::Rigidbody(const Rigidbody& o) : Component(o), settings_(o.settings_) {}

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(this);
}

// The first bad value is logged and later ones are only counted, with one flag shared by all
// callers whatever `what` says. Three bad values give one error here and "2 more" in OnDestroy.
// Setters that test std::isfinite themselves log each time and do not add to this count.
bool Rigidbody::CheckFinite(Vector3 v, const char* what) const {
    if (v.IsFinite()) return true;
    if (nonFiniteReported_) {
        ++nonFiniteRepeats_;
        return false;
    }
    nonFiniteReported_ = true;
    Log::Error("[{0}] Rigidbody {1} is not finite; ignored (repeats are counted, not logged)", name(), what);
    return false;
}

void Rigidbody::OnEnable() {
    // Prevents a second registration while world_ is set. OnDisable does not reset the pointer
    // itself, so registering again on re-enable depends on it being null by then.
    if (world_) return;
    world_ = PhysicsWorld::Current();
    if (world_) world_->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
    // Comes before the world check so that a body outside any world still reports its count.
    if (nonFiniteRepeats_ > 0)
        Log::Error("[{0}] Rigidbody ignored {1} more values that were not finite", name(), nonFiniteRepeats_);
    if (!world_) return;
    world_->RemoveBody(this);
    world_->ForgetIgnoredPairs(*this);
}

void Rigidbody::SetMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0.0f) {
        Log::Error("[{0}] Rigidbody mass {1} must be finite and positive; ignored", name(), kg);
        return;
    }
    settings_.mass = kg;
    // Without a state there is nothing to mark: a new BodyState starts with massDirty set.
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetDrag(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody drag {1} ignored", name(), value);
    settings_.drag = value;
    // -1 is also what a new BodyState starts with. No step length is negative, so it cannot match
    // a real one and the drag counts as not yet applied.
    if (state_) state_->appliedDragDt = -1.0f;
}

void Rigidbody::SetContactStiffness(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody contactStiffness {1} ignored", name(), value);
    settings_.contactStiffness = value;
    if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetContactDamping(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody contactDamping {1} ignored", name(), value);
    settings_.contactDamping = value;
    if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetAngularDrag(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody angular drag {1} ignored", name(), value);
    settings_.angularDrag = value;
    if (state_) state_->appliedDragDt = -1.0f;
}

void Rigidbody::SetUseGravity(bool value) {
    settings_.useGravity = value;
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetIsKinematic(bool value) {
    // Skipping an unchanged value spares the world a needless BodyChanged.
    if (settings_.isKinematic == value) return;
    settings_.isKinematic = value;
    if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetDetectCollisions(bool value) {
    if (settings_.detectCollisions == value) return;
    settings_.detectCollisions = value;
    if (world_) world_->BodyChanged(this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
    settings_.collisionDetectionMode = value;
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetConstraints(int flags) {
    // Bits outside FreezeAll are dropped, so the stored flags hold known constraints only.
    settings_.constraints = flags & RigidbodyConstraints::FreezeAll;
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetMaxAngularVelocity(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody maxAngularVelocity {1} ignored", name(), value);
    // Changes the setting alone: neither the state nor the world is told from here.
    settings_.maxAngularVelocity = value;
}

void Rigidbody::SetSleepThreshold(float value) {
    if (!std::isfinite(value) || value < 0)
        return Log::Error("[{0}] Rigidbody sleepThreshold {1} ignored", name(), value);
    settings_.sleepThreshold = value;
    if (state_) state_->massDirty = true;
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
    if (!CheckFinite(local, "centerOfMass")) return;
    settings_.centerOfMass = local;
    settings_.centerOfMassSet = true;
    // Updates the mass at once, where SetMass only leaves a flag for later.
    if (world_) world_->impl().UpdateBodyMass(*this);
}

void Rigidbody::ResetCenterOfMass() {
    // Clears only the flag; this line leaves the vector in settings_.centerOfMass as it was.
    settings_.centerOfMassSet = false;
    if (world_) world_->BodyChanged(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // The local offset is rotated but not scaled.
    return transform()->position() + transform()->rotation() * settings_.centerOfMass;
}

Vector3 Rigidbody::inertiaTensor() const {
    if (btRigidBody* b = BodyOf(state_)) {
        btVector3 inv = b->getInvInertiaDiagLocal();
        // Bullet stores the inverse: 0.5 reads back as 2. An inverse of 0 means the axis cannot be
        // turned by torque, and it is reported as 0 rather than dividing by zero.
        auto invert = [](btScalar x) { return x != 0 ? 1.0f / x : 0.0f; };
        return Vector3(invert(inv.x()), invert(inv.y()), invert(inv.z()));
    }
    return settings_.inertiaTensor;
}

void Rigidbody::SetInertiaTensor(Vector3 value) {
    if (!CheckFinite(value, "inertiaTensor")) return;
    settings_.inertiaTensor = value;
    settings_.inertiaTensorSet = true;
    if (state_) state_->massDirty = true;
}

void Rigidbody::ResetInertiaTensor() {
    settings_.inertiaTensorSet = false;
    if (world_) world_->BodyChanged(this);
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = BodyOf(state_)) return FromBt(b->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!CheckFinite(v, "velocity")) return;
    // Stored even when a body exists, but velocity() prefers the body's own value. On a kinematic
    // body, therefore, the new value is kept here without showing up in velocity().
    pendingVelocity_ = v;
    if (btRigidBody* b = BodyOf(state_)) {
        if (settings_.isKinematic) return;
        b->setLinearVelocity(ToBt(v));
        // A sleeping body would not move with its new velocity. Setting zero does not wake it, so
        // a body at rest can be stopped repeatedly without losing its sleep.
        if (v.sqrMagnitude() > 0) b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = BodyOf(state_)) return FromBt(b->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!CheckFinite(w, "angularVelocity")) return;
    pendingAngularVelocity_ = w;
    if (btRigidBody* b = BodyOf(state_)) {
        if (settings_.isKinematic) return;
        b->setAngularVelocity(ToBt(w));
        if (w.sqrMagnitude() > 0) b->activate(true);
    }
}

// While the transform shows an in-between render pose, the body's own pose is the physics one; once game
// code has moved the transform, that move is the pose.
static bool ShowsRenderPose(const BodyState* s, const Transform* t) {
    // Equal versions mean nobody has written the transform since the state last recorded it.
    return s && s->showsRenderPose && t->version() == s->transformVersion;
}
Vector3 Rigidbody::position() const {
    if (!ShowsRenderPose(state_.get(), transform())) return transform()->position();
    const btTransform& w = state_->body->getWorldTransform();
    // Takes the object origin back from the centre of mass. A body origin of (0, 1, 0) with an
    // unrotated centre offset of (0, 0.5, 0) gives (0, 0.5, 0). The rotation below needs no such
    // correction, because the two frames differ by a shift alone.
    return FromBt(w.getOrigin() - quatRotate(w.getRotation(), ToBt(state_->appliedCom)));
}
Quaternion Rigidbody::rotation() const {
    if (!ShowsRenderPose(state_.get(), transform())) return transform()->rotation();
    return FromBt(state_->body->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(Vector3 p) {
    if (!CheckFinite(p, "position")) return;
    // Only the transform is written. The changed version makes position() read the transform at
    // once, even if a render pose was showing.
    transform()->SetPosition(p);
}

void Rigidbody::SetRotation(Quaternion q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return Log::Error("[{0}] Rigidbody rotation is not finite; ignored", name());
    transform()->SetRotation(q.normalized());
}

// Sets a target for a kinematic body; any other body, or one without a state, is teleported
// through SetPosition. An existing target is reused, so a rotation from an earlier MoveRotation is
// kept. A state is taken to imply a non-null world_.
void Rigidbody::MovePosition(Vector3 p) {
    if (!CheckFinite(p, "MovePosition target")) return;
    if (!settings_.isKinematic || !state_) return SetPosition(p);
    BodyState& s = *state_;
    if (!s.hasKinematicTarget) s.kinematicTarget = world_->impl().BodyWorldTransform(*this);
    // The target is the object pose; the body frame sits at the centre of mass.
    btQuaternion q = s.kinematicTarget.getRotation();
    // For p = (2, 0, 0), no rotation and a centre of (0, 0.5, 0), the target origin is (2, 0.5,
    // 0).
    s.kinematicTarget.setOrigin(ToBt(p) + quatRotate(q, ToBt(settings_.centerOfMass)));
    s.hasKinematicTarget = true;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return Log::Error("[{0}] Rigidbody MoveRotation target is not finite; ignored", name());
    if (!settings_.isKinematic || !state_) return SetRotation(q);
    BodyState& s = *state_;
    if (!s.hasKinematicTarget) s.kinematicTarget = world_->impl().BodyWorldTransform(*this);
    btQuaternion oldQ = s.kinematicTarget.getRotation();
    // Recovers the object position with the old rotation before the new one is applied, so the
    // body turns about its object origin and not its centre of mass. With the object at 0, a
    // centre of (1, 0, 0) and a quarter turn about +y, the target origin goes from (1, 0, 0) to
    // (0, 0, -1). MovePosition and MoveRotation can thus be called in either order with the same
    // result.
    btVector3 objectPos = s.kinematicTarget.getOrigin() - quatRotate(oldQ, ToBt(settings_.centerOfMass));
    btQuaternion newQ = ToBt(q.normalized());
    s.kinematicTarget.setRotation(newQ);
    s.kinematicTarget.setOrigin(objectPos + quatRotate(newQ, ToBt(settings_.centerOfMass)));
    s.hasKinematicTarget = true;
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (!CheckFinite(worldPoint, "point")) return Vector3::zero();
    // Linear velocity plus spin times lever arm: a spin of (0, 2, 0) at an arm of (1, 0, 0) adds
    // (0, 0, -2).
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(Vector3 localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* b = BodyOf(state_);
    // Dropped when there is no body; unlike SetVelocity, nothing is kept for later. The finite
    // check runs last, so ignored calls do not log.
    if (!b || settings_.isKinematic || !CheckFinite(force, "force")) return;
    // Bullet does not integrate forces on a sleeping body, so it has to be awake first.
    b->activate(true);
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        // Bullet divides by mass, so multiplying first cancels it. Forces add up until the step,
        // while impulses change the velocity at once: a VelocityChange of 3 on 10 kg is an impulse
        // of 30 and adds 3.
        b->applyCentralForce(ToBt(force * settings_.mass));
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        b->applyCentralImpulse(ToBt(force * settings_.mass));
        break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
    AddForce(transform()->TransformDirection(localForce), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* b = BodyOf(state_);
    if (!b || settings_.isKinematic || !CheckFinite(torque, "torque")) return;
    b->activate(true);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(ToBt(torque));
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(ToBt(torque));
        break;
    // These two change the angular velocity directly, whatever the inertia.
    case ForceMode::Acceleration:
        // Applies one fixed step's worth immediately: 50 at a step of 0.02 adds 1 rad/s.
        // setAngularVelocity does not apply the angular factor as applyTorque does, so it is
        // multiplied in here; without it a locked axis would start to turn.
        b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque) * FixedDt() * b->getAngularFactor());
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque) * b->getAngularFactor());
        break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
    AddTorque(transform()->TransformDirection(localTorque), mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode) {
    btRigidBody* b = BodyOf(state_);
    if (!b || settings_.isKinematic || !CheckFinite(force, "force") ||
        !CheckFinite(worldPosition, "force position"))
        return;
    b->activate(true);
    // A transform moved since the last step (a teleport) reaches the body only at the next step: measure the
    // lever arm from where the body is now, or a force at the new place turns it about the old one.
    bool moved = transform()->version() != state_->transformVersion;
    // If the body was at x = 0 and the transform is now at 100, a force at 101 gets an arm of 1,
    // not 101.
    btVector3 centre = moved ? ToBt(worldCenterOfMass()) : b->getCenterOfMassPosition();
    btVector3 rel = ToBt(worldPosition) - centre;
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(ToBt(force), rel);
        break;
    case ForceMode::Acceleration:
        // Mass scaling makes only the linear part independent of mass; the turn still depends on
        // the inertia.
        b->applyForce(ToBt(force * settings_.mass), rel);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(ToBt(force), rel);
        break;
    case ForceMode::VelocityChange:
        b->applyImpulse(ToBt(force * settings_.mass), rel);
        break;
    }
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BodyOf(state_);
    // False without a body, and also for one that merely wants to deactivate.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (btRigidBody* b = BodyOf(state_)) {
        // Cleared first, or the body would carry on with its old motion when woken.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(state_)) b->activate(true);
}

} // namespace crumple
