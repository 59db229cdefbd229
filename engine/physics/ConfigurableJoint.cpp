/*
 * Implements the setters that validate and store a configurable joint's settings. Changes to the
 * axes call MarkDirty, since the joint frames depend on them; motions, limits and springs call
 * MarkParamsDirty, which keeps the frames. Non-finite input is logged and the old value stays.
 */
#include "engine/physics/ConfigurableJoint.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldRegistry.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ConfigurableJoint)
CRUMPLE_REGISTER_ENUM(ConfigurableJointMotion, {"Locked", ConfigurableJointMotion::Locked},
                      {"Limited", ConfigurableJointMotion::Limited}, {"Free", ConfigurableJointMotion::Free})
namespace {
// Overloads for both setting types let the setter macro below call Finite(v) whatever its Type is.
bool Finite(const SoftJointLimit& l) {
    return std::isfinite(l.limit) && std::isfinite(l.bounciness);
}
bool Finite(const SoftJointLimitSpring& s) {
    return std::isfinite(s.spring) && std::isfinite(s.damper);
}
} // namespace

void ConfigurableJoint::SetSecondaryAxis(Vector3 a) {
    // A NaN here would spread through FrameBasis into the whole constraint frame.
    if (!a.IsFinite())
        return Log::Error("[{0}] ConfigurableJoint secondaryAxis is not finite; ignored", name());
    secondaryAxis_ = a;
    MarkDirty();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool value) {
    // Decides whether BuildJoint rotates the axes by the object, so it needs new frames.
    configuredInWorldSpace_ = value;
    MarkDirty();
}

void ConfigurableJoint::SetMotion(int index, ConfigurableJointMotion m) {
    // There is no range check: index must be 0 to 5.
    motion_[index] = m;
    MarkParamsDirty();
}

// Generates one checked setter per limit or spring. The label must be a string literal, because it
// is joined to the message text at compile time.
#define CRUMPLE_LIMIT_SETTER(Method, field, Type, label)                                                     \
    void ConfigurableJoint::Method(const Type& v) {                                                          \
        if (!Finite(v))                                                                                      \
            return Log::Error("[{0}] ConfigurableJoint " label " is not finite; ignored", name());           \
        field = v;                                                                                           \
        MarkParamsDirty();                                                                                   \
    }

CRUMPLE_LIMIT_SETTER(SetLinearLimit, linearLimit_, SoftJointLimit, "linearLimit")
CRUMPLE_LIMIT_SETTER(SetLinearLimitSpring, linearLimitSpring_, SoftJointLimitSpring, "linearLimitSpring")
CRUMPLE_LIMIT_SETTER(SetLowAngularXLimit, lowAngularXLimit_, SoftJointLimit, "lowAngularXLimit")
CRUMPLE_LIMIT_SETTER(SetHighAngularXLimit, highAngularXLimit_, SoftJointLimit, "highAngularXLimit")
CRUMPLE_LIMIT_SETTER(SetAngularYLimit, angularYLimit_, SoftJointLimit, "angularYLimit")
CRUMPLE_LIMIT_SETTER(SetAngularZLimit, angularZLimit_, SoftJointLimit, "angularZLimit")
CRUMPLE_LIMIT_SETTER(SetAngularXLimitSpring, angularXLimitSpring_, SoftJointLimitSpring,
                     "angularXLimitSpring")
CRUMPLE_LIMIT_SETTER(SetAngularYZLimitSpring, angularYZLimitSpring_, SoftJointLimitSpring,
                     "angularYZLimitSpring")

#undef CRUMPLE_LIMIT_SETTER

} // namespace crumple
