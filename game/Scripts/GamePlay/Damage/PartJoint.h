#pragma once
// One hinge variant of a detachable part: where it hangs, how far it swings, how it is sprung, and how
// driving speed pulls it open and tears it off.
#include "engine/core/Vector3.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

struct PartJoint {
    // In the part's local space.
    Vector3 hingeAnchor;
    Vector3 hingeAxis;
    bool useLimits = false;
    float minLimit = 0.0f; // degrees
    float maxLimit = 0.0f; // degrees
    float bounciness = 0.0f;
    bool useSpring = false;
    float springTargetPosition = 0.0f; // degrees
    float springForce = 0.0f;
    float springDamper = 0.0f;
    // Speed drives the spring and, above maxDetachSpeed for DetachTime, tears the part off.
    bool UseDetachSpeed = false;
    float springTargetPositionMaxSpeed = 0.0f; // degrees, at speed in the tearing direction
    float springForceMaxSpeed = 0.0f;          // spring strength reached at maxDetachSpeed
    float maxDetachSpeed = 0.0f;               // m/s
    int carDirection = 1;                      // 1 forward, -1 backward
    float DetachTime = 0.0f;                   // seconds

    static void Fields(FieldSet<PartJoint>& f) {
        f.Add("hingeAnchor", &PartJoint::hingeAnchor);
        f.Add("hingeAxis", &PartJoint::hingeAxis);
        f.Add("useLimits", &PartJoint::useLimits);
        f.Add("minLimit", &PartJoint::minLimit);
        f.Add("maxLimit", &PartJoint::maxLimit);
        f.Add("bounciness", &PartJoint::bounciness);
        f.Add("useSpring", &PartJoint::useSpring);
        f.Add("springTargetPosition", &PartJoint::springTargetPosition);
        f.Add("springForce", &PartJoint::springForce);
        f.Add("springDamper", &PartJoint::springDamper);
        f.Add("UseDetachSpeed", &PartJoint::UseDetachSpeed);
        f.Add("springTargetPositionMaxSpeed", &PartJoint::springTargetPositionMaxSpeed);
        f.Add("springForceMaxSpeed", &PartJoint::springForceMaxSpeed);
        f.Add("maxDetachSpeed", &PartJoint::maxDetachSpeed);
        f.Add("carDirection", &PartJoint::carDirection);
        f.Add("DetachTime", &PartJoint::DetachTime);
    }
};

} // namespace crumple
