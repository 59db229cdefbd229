#pragma once
// What a wheel keeps from one fixed step to the next (spin, contact, pose), owned by its collider.
#include "engine/core/Quaternion.h"
#include "engine/physics/WheelCollider.h"
#include <btBulletDynamicsCommon.h>

namespace crumple {

struct WheelState {
    WheelCollider* owner = nullptr;
    float omega = 0.0f;     // rad/s
    float spinAngle = 0.0f; // degrees
    bool grounded = false;
    WheelHit hit;
    float compression = 0.0f; // metres above full extension
    float sprungMass = 0.0f;
    int lastSubsteps = 0;
    // How far the wheel centre hangs below its mount (m): the pose is read against the wheel's transform
    // as it is drawn, so it stays on the body between physics steps.
    float extension = 0.0f;
    Quaternion poseRotation;
    bool hadBrake = false;
    // The wheel's frame relative to its body's object, refreshed when a transform between them changes.
    unsigned mountSignature = ~0u;
    btVector3 mountCenter{0, 0, 0};                    // `center` in the body object's frame
    btVector3 mountUp{0, 1, 0}, mountForward{0, 0, 1}; // the wheel's axes in the body object's frame
    float steerCached = 0.0f, steerCos = 1.0f, steerSin = 0.0f;
};

} // namespace crumple
