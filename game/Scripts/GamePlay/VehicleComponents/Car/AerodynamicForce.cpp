/*
 * Finds the vehicle above this object at start and pushes its body with a speed-scaled force in
 * each fixed step.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Car/AerodynamicForce.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AerodynamicForce)

void AerodynamicForce::Start() {
    Vehicle = GetComponentInParent<VehicleController>();
    if (Vehicle) return;
    Log::Error("VehicleController not found");
    Destroy(this);
}

Vector3 AerodynamicForce::ForceAt(float speed) const {
    // With MaxSpeed 100, a speed of 50 gives half the force and 150 the full force. A MaxSpeed of
    // 0 gives full force at any speed and avoids dividing by zero.
    float factor = MaxSpeed > 0.0f ? Mathf::Clamp01(speed / MaxSpeed) : 1.0f;
    return transform()->TransformDirection({0.0f, MaxUpForce, MaxForvardForce}) * factor;
}

void AerodynamicForce::FixedUpdate() {
    if (!Vehicle) return;
    Rigidbody* rb = Vehicle->RB();
    if (!rb) return;
    // Off the centre of mass this also turns the body.
    rb->AddForceAtPosition(ForceAt(Vehicle->CurrentSpeed()), transform()->position());
}

} // namespace crumple
