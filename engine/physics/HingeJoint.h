#pragma once
// One rotational freedom about `axis` through `anchor`; optional angle limits, spring and motor.
#include "engine/physics/Joint.h"

namespace crumple {

class HingeJoint final : public Joint {
    CRUMPLE_COMPONENT(HingeJoint)
public:
    static void Fields(FieldSet<HingeJoint>& f) {
        f.Base<Joint>();
        f.AddProperty("useLimits", &HingeJoint::useLimits, &HingeJoint::SetUseLimits);
        f.AddProperty("limits", &HingeJoint::limits, &HingeJoint::SetLimits);
        f.AddProperty("useSpring", &HingeJoint::useSpring, &HingeJoint::SetUseSpring);
        f.AddProperty("spring", &HingeJoint::spring, &HingeJoint::SetSpring);
        f.AddProperty("useMotor", &HingeJoint::useMotor, &HingeJoint::SetUseMotor);
        f.AddProperty("motor", &HingeJoint::motor, &HingeJoint::SetMotor);
    }
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool value);
    JointLimits limits() const { return limits_; }
    void SetLimits(const JointLimits& l);
    bool useSpring() const { return useSpring_; }
    void SetUseSpring(bool value);
    // spring (N·m/rad), damper (N·m·s/rad), targetPosition (degrees).
    JointSpring spring() const { return spring_; }
    void SetSpring(const JointSpring& s);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool value);
    JointMotor motor() const { return motor_; }
    void SetMotor(const JointMotor& m);

    // Current angle (degrees, relative to the pose at build time) and angular speed (degrees per second).
    float angle() const;
    float velocity() const;

private:
    bool useLimits_ = false;
    JointLimits limits_;
    bool useSpring_ = false;
    JointSpring spring_;
    bool useMotor_ = false;
    JointMotor motor_;
};

} // namespace crumple
