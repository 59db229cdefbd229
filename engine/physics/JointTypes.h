#pragma once
// Plain value records shared by the joints and the wheel collider's suspension.
#include "engine/scene/FieldSet.h"
#include <limits>

namespace crumple {

// A spring towards a target: for a hinge the target is an angle in degrees; for the wheel collider's
// suspension `spring` is N/m, `damper` N·s/m and `targetPosition` the rest point along the travel
// (0 = fully compressed, 1 = fully extended).
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
    static void Fields(FieldSet<JointSpring>& f) {
        f.Add("spring", &JointSpring::spring, {0, 1e7});       // N/m (N·m/rad on a hinge)
        f.Add("damper", &JointSpring::damper, {0, 1e6});       // N·s/m
        f.Add("targetPosition", &JointSpring::targetPosition); // a hinge angle, or 0..1 of a wheel's travel
    }
};

// Hinge angle limits in degrees; `bounciness` 0..1 is the restitution at the stops.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    static void Fields(FieldSet<JointLimits>& f) {
        f.Add("min", &JointLimits::min);
        f.Add("max", &JointLimits::max);
        f.Add("bounciness", &JointLimits::bounciness);
    }
};

// Drives a hinge towards `targetVelocity` (degrees per second) with at most `force` (N·m).
struct JointMotor {
    float targetVelocity = 0.0f;
    float force = 0.0f;
    bool freeSpin = false;
    static void Fields(FieldSet<JointMotor>& f) {
        f.Add("targetVelocity", &JointMotor::targetVelocity);
        f.Add("force", &JointMotor::force);
        f.Add("freeSpin", &JointMotor::freeSpin);
    }
};

// A configurable joint's limit: metres for the linear limit, degrees for the angular ones.
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    static void Fields(FieldSet<SoftJointLimit>& f) {
        f.Add("limit", &SoftJointLimit::limit);
        f.Add("bounciness", &SoftJointLimit::bounciness);
    }
};

// Softens a limit: 0 spring means a hard stop; otherwise the stop acts as spring (N/m or N·m/rad) and damper.
struct SoftJointLimitSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    static void Fields(FieldSet<SoftJointLimitSpring>& f) {
        f.Add("spring", &SoftJointLimitSpring::spring);
        f.Add("damper", &SoftJointLimitSpring::damper);
    }
};

inline constexpr float kUnbreakable = std::numeric_limits<float>::infinity();

} // namespace crumple
