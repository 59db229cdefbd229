/*
 * Looks up the rigid body once at start and turns it by one step's share of the configured rate in
 * each fixed step.
 */
#include "game/Scripts/GamePlay/RotateRB.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RotateRB)

void RotateRB::Fields(FieldSet<RotateRB>& f) {
    f.Add("RotateVelocity", &RotateRB::RotateVelocity);
}

void RotateRB::Start() {
    RB_ = GetComponent<Rigidbody>();
    if (RB_) return;
    Log::Error("[{0}] RotateRB without Rigidbody", name());
    SetEnabled(false);
}

// At 90 degrees per second and a 0.02 s step, each call turns the body by 1.8 degrees.
void RotateRB::FixedUpdate() {
    if (!RB_) return;
    // Multiplied on the right: the turn is about the body's own axes.
    RB_->MoveRotation(RB_->rotation() * Quaternion::Euler(RotateVelocity * Time::fixedDeltaTime()));
}

} // namespace crumple
