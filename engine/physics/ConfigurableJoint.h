/*
 * Holds the settings of a joint whose three linear and three angular freedoms are chosen one by
 * one. The six motions live in one array and their setters all pass through SetMotion, while the
 * limits and limit springs are separate records that matter for freedoms set to Limited. The
 * anchors, the primary axis and the break thresholds come from Joint, which also registers the
 * joint with the physics world and reports changes to it.
 */
#pragma once
// Six freedoms, each locked, limited or free, in the joint frame (x = axis, y = secondaryAxis, z = their
// cross product). Linear limits are per axis, ±linearLimit; the angular x limit is [low, high], y and z
// symmetric. A limit spring above 0 makes the stops soft (spring and damper).
#include "engine/physics/Joint.h"

namespace crumple {

// The numbers are written out, so reordering the names does not change the value each one stands
// for.
enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

class ConfigurableJoint final : public Joint {
    CRUMPLE_COMPONENT(ConfigurableJoint)
public:
    static void Fields(FieldSet<ConfigurableJoint>& f) {
        // Brings in the settings shared by all joints, such as the anchors and the primary axis
        // that secondaryAxis is combined with.
        f.Base<Joint>();
        f.AddProperty("secondaryAxis", &ConfigurableJoint::secondaryAxis,
                      &ConfigurableJoint::SetSecondaryAxis);
        f.AddProperty("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace,
                      &ConfigurableJoint::SetConfiguredInWorldSpace);
        // The six motions share one array but are registered under separate names, each through
        // its own getter and setter.
        f.AddProperty("xMotion", &ConfigurableJoint::xMotion, &ConfigurableJoint::SetXMotion);
        f.AddProperty("yMotion", &ConfigurableJoint::yMotion, &ConfigurableJoint::SetYMotion);
        f.AddProperty("zMotion", &ConfigurableJoint::zMotion, &ConfigurableJoint::SetZMotion);
        f.AddProperty("angularXMotion", &ConfigurableJoint::angularXMotion,
                      &ConfigurableJoint::SetAngularXMotion);
        f.AddProperty("angularYMotion", &ConfigurableJoint::angularYMotion,
                      &ConfigurableJoint::SetAngularYMotion);
        f.AddProperty("angularZMotion", &ConfigurableJoint::angularZMotion,
                      &ConfigurableJoint::SetAngularZMotion);
        // One record serves x, y and z alike: a limit of 0.5 lets each Limited linear axis travel
        // from −0.5 to +0.5 metres, 1 metre in total.
        f.AddProperty("linearLimit", &ConfigurableJoint::linearLimit, &ConfigurableJoint::SetLinearLimit);
        f.AddProperty("linearLimitSpring", &ConfigurableJoint::linearLimitSpring,
                      &ConfigurableJoint::SetLinearLimitSpring);
        // Only the angular x range has separate ends, so it may be lopsided: low −20 and high 70
        // allow 90 degrees of twist, more one way than the other.
        f.AddProperty("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit,
                      &ConfigurableJoint::SetLowAngularXLimit);
        f.AddProperty("highAngularXLimit", &ConfigurableJoint::highAngularXLimit,
                      &ConfigurableJoint::SetHighAngularXLimit);
        f.AddProperty("angularYLimit", &ConfigurableJoint::angularYLimit,
                      &ConfigurableJoint::SetAngularYLimit);
        f.AddProperty("angularZLimit", &ConfigurableJoint::angularZLimit,
                      &ConfigurableJoint::SetAngularZLimit);
        f.AddProperty("angularXLimitSpring", &ConfigurableJoint::angularXLimitSpring,
                      &ConfigurableJoint::SetAngularXLimitSpring);
        // Shared by angular y and z, although their limits are set separately.
        f.AddProperty("angularYZLimitSpring", &ConfigurableJoint::angularYZLimitSpring,
                      &ConfigurableJoint::SetAngularYZLimitSpring);
    }
    Vector3 secondaryAxis() const { return secondaryAxis_; }
    void SetSecondaryAxis(Vector3 a);
    // When set, the axes are in world space instead of the own object's space.
    bool configuredInWorldSpace() const { return configuredInWorldSpace_; }
    void SetConfiguredInWorldSpace(bool value);

    // Index order in motion_ is linear x, y, z at 0 to 2, then angular x, y, z at 3 to 5. These
    // getters and the setters below must agree on it.
    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }

    // The limit and spring getters return copies, so changing one field means editing the copy and
    // handing it back to the matching setter.
    SoftJointLimit linearLimit() const { return linearLimit_; }
    void SetLinearLimit(const SoftJointLimit& l);
    SoftJointLimitSpring linearLimitSpring() const { return linearLimitSpring_; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& s);
    SoftJointLimit lowAngularXLimit() const { return lowAngularXLimit_; }
    void SetLowAngularXLimit(const SoftJointLimit& l);
    SoftJointLimit highAngularXLimit() const { return highAngularXLimit_; }
    void SetHighAngularXLimit(const SoftJointLimit& l);
    SoftJointLimit angularYLimit() const { return angularYLimit_; }
    void SetAngularYLimit(const SoftJointLimit& l);
    SoftJointLimit angularZLimit() const { return angularZLimit_; }
    void SetAngularZLimit(const SoftJointLimit& l);
    SoftJointLimitSpring angularXLimitSpring() const { return angularXLimitSpring_; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& s);
    SoftJointLimitSpring angularYZLimitSpring() const { return angularYZLimitSpring_; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& s);

private:
    // `index` must be 0 to 5, the bounds of motion_; the six public setters pass constants within
    // that range.
    void SetMotion(int index, ConfigurableJointMotion m);

    // Together with the base's default axis, right, this gives a joint frame lined up with the
    // reference axes: (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
    Vector3 secondaryAxis_ = Vector3::up();
    bool configuredInWorldSpace_ = false;
    // All six start Free, so a newly added joint restrains nothing until some motion is set to
    // Locked or Limited.
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    // The limits default to 0, so switching a motion to Limited without also setting its limit
    // leaves it a range of zero.
    SoftJointLimit linearLimit_;
    SoftJointLimitSpring linearLimitSpring_;
    SoftJointLimit lowAngularXLimit_;
    SoftJointLimit highAngularXLimit_;
    SoftJointLimit angularYLimit_;
    SoftJointLimit angularZLimit_;
    // The limit springs default to a spring of 0, which means hard stops.
    SoftJointLimitSpring angularXLimitSpring_;
    SoftJointLimitSpring angularYZLimitSpring_;
};

} // namespace crumple
