/*
 * Implements what the joints share: joining and leaving the physics world, checking new settings,
 * and reading back the load carried. A joint registers in OnEnable, and from then on its setters
 * tell the world what changed; before that they just store the value. The force and torque
 * readings come from the feedback Bullet writes for the live constraint.
 */
#include "engine/physics/Joint.h"
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <cmath>

namespace crumple {
namespace {

bool Finite(Vector3 v, const Joint& j, const char* what) {
    if (v.IsFinite()) return true;
    Log::Error("[{0}] {1} {2} is not finite; ignored", j.name(), j.TypeName(), what);
    return false;
}

} // namespace

// World, constraint state, broken flag and break listeners are not copied: the copy starts
// unregistered and unbroken, and joins a world through its own OnEnable.
Joint::Joint(const Joint& o)
    : Component(o), connectedBody_(o.connectedBody_), anchor_(o.anchor_),
      connectedAnchor_(o.connectedAnchor_), autoConfigureConnectedAnchor_(o.autoConfigureConnectedAnchor_),
      axis_(o.axis_), breakForce_(o.breakForce_), breakTorque_(o.breakTorque_),
      enableCollision_(o.enableCollision_) {}

Joint::~Joint() {
    if (world_) world_->RemoveJoint(this);
}

void Joint::OnEnable() {
    // A joint already registered must not be added twice, and a broken one stays out for good.
    if (world_ || broken_) return;
    world_ = PhysicsWorld::Current();
    if (world_) world_->AddJoint(this);
}

void Joint::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

void Joint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

void Joint::MarkDirty() {
    if (world_) world_->JointChanged(this, true);
}

void Joint::MarkParamsDirty() {
    if (world_) world_->JointChanged(this, false);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    // Null is allowed and ties the joint to the world.
    connectedBody_ = body;
    MarkDirty();
}

void Joint::SetAnchor(Vector3 a) {
    if (!Finite(a, *this, "anchor")) return;
    anchor_ = a;
    MarkDirty();
}

void Joint::SetConnectedAnchor(Vector3 a) {
    if (!Finite(a, *this, "connectedAnchor")) return;
    connectedAnchor_ = a;
    MarkDirty();
}

void Joint::SetAutoConfigureConnectedAnchor(bool value) {
    autoConfigureConnectedAnchor_ = value;
    MarkDirty();
}

void Joint::SetAxis(Vector3 a) {
    if (!Finite(a, *this, "axis")) return;
    axis_ = a;
    MarkDirty();
}

void Joint::SetBreakForce(float f) {
    // Infinity must pass, since it is the kUnbreakable default, so this tests for NaN instead of
    // using Finite.
    if (std::isnan(f)) return Log::Error("[{0}] {1} breakForce is NaN; ignored", name(), TypeName());
    breakForce_ = f;
}

void Joint::SetBreakTorque(float t) {
    if (std::isnan(t)) return Log::Error("[{0}] {1} breakTorque is NaN; ignored", name(), TypeName());
    breakTorque_ = t;
}

void Joint::SetEnableCollision(bool value) {
    enableCollision_ = value;
    MarkDirty();
}

Vector3 Joint::currentForce() const {
    if (!state_ || !state_->constraint) return Vector3::zero();
    return FromBt(state_->feedback.m_appliedForceBodyA);
}

Vector3 Joint::currentTorque() const {
    if (!state_ || !state_->constraint) return Vector3::zero();
    const JointState& s = *state_;
    btRigidBody& a = s.constraint->getRigidBodyA();
    btVector3 anchor = a.getWorldTransform() * s.constraint->getFrameOffsetA().getOrigin();
    btVector3 arm = anchor - a.getCenterOfMassPosition();
    // Bullet's torque is about the centre of mass; subtracting arm × force moves it to the anchor.
    // With arm (1, 0, 0), force (0, 10, 0) and torque (0, 0, 10), the result is zero: the force at
    // the anchor explains it all.
    return FromBt(s.feedback.m_appliedTorqueBodyA - arm.cross(s.feedback.m_appliedForceBodyA));
}

} // namespace crumple
