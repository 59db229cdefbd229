/*
 * Stores the hinge's limits, spring and motor, and reads its angle and speed back from the live
 * constraint. Setters mark the parameters dirty, so the constraint is adjusted without being
 * rebuilt; structs with a non-finite member are logged and dropped whole. Both readings are 0
 * while no constraint exists.
 */
#include "engine/physics/HingeJoint.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(HingeJoint)

void HingeJoint::SetUseLimits(bool value) {
    useLimits_ = value;
    MarkParamsDirty();
}

void HingeJoint::SetLimits(const JointLimits& l) {
    if (!Mathf::AllFinite({l.min, l.max, l.bounciness}))
        return Log::Error("[{0}] HingeJoint limits are not finite; ignored", name());
    limits_ = l;
    MarkParamsDirty();
}

void HingeJoint::SetUseSpring(bool value) {
    useSpring_ = value;
    MarkParamsDirty();
}

void HingeJoint::SetSpring(const JointSpring& s) {
    if (!Mathf::AllFinite({s.spring, s.damper, s.targetPosition}))
        return Log::Error("[{0}] HingeJoint spring is not finite; ignored", name());
    spring_ = s;
    MarkParamsDirty();
}

void HingeJoint::SetUseMotor(bool value) {
    useMotor_ = value;
    MarkParamsDirty();
}

void HingeJoint::SetMotor(const JointMotor& m) {
    if (!Mathf::AllFinite({m.targetVelocity, m.force}))
        return Log::Error("[{0}] HingeJoint motor is not finite; ignored", name());
    motor_ = m;
    MarkParamsDirty();
}

float HingeJoint::angle() const {
    if (!state() || !state()->constraint) return 0.0f;
    auto& c = *state()->constraint;
    // Bullet caches the angles, so they are recomputed from the current body poses before reading.
    c.calculateTransforms();
    return c.getAngle(0) * Mathf::Rad2Deg;
}

float HingeJoint::velocity() const {
    if (!state() || !state()->constraint) return 0.0f;
    auto& c = *state()->constraint;
    c.calculateTransforms();
    // Column 0 of frame A's basis is the hinge axis in world space.
    btVector3 axis = c.getCalculatedTransformA().getBasis().getColumn(0);
    // Relative spin of A against B; the dot product below drops any part not about the hinge axis.
    btVector3 w = c.getRigidBodyA().getAngularVelocity() - c.getRigidBodyB().getAngularVelocity();
    return w.dot(axis) * Mathf::Rad2Deg;
}

} // namespace crumple
