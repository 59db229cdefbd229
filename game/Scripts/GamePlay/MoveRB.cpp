/*
 * Moves a rigid body to and fro between two end points. Start turns the authored points into world
 * positions and puts the body on the first; each physics step then swaps the target if the body
 * has reached it and advances towards the target.
 */
#include "game/Scripts/GamePlay/MoveRB.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace crumple {
namespace {
// Squared distance (m²) under which the body counts as standing on a point.
constexpr float kArrivedSqrDistance = 1e-10f;

bool SamePoint(Vector3 a, Vector3 b) {
    // The limit is squared, so points closer than 0.00001 m count as the same.
    return (a - b).sqrMagnitude() < kArrivedSqrDistance;
}
} // namespace

CRUMPLE_REGISTER_COMPONENT(MoveRB)

void MoveRB::Fields(FieldSet<MoveRB>& f) {
    f.Add("StartPosition", &MoveRB::StartPosition);
    f.Add("EndPosition", &MoveRB::EndPosition);
    f.Add("Speed", &MoveRB::Speed);
    f.Add("UseRBMovePosition", &MoveRB::UseRBMovePosition);
}

void MoveRB::Start() {
    // Converted once: the path does not follow a parent that moves later.
    if (Transform* parent = transform()->parent()) {
        GlobalStartPosition = parent->TransformPoint(StartPosition);
        GlobalEndPosition = parent->TransformPoint(EndPosition);
    } else {
        GlobalStartPosition = StartPosition;
        GlobalEndPosition = EndPosition;
    }
    RB_ = GetComponent<Rigidbody>();
    if (!RB_) {
        Log::Error("[{0}] MoveRB without Rigidbody", name());
        SetEnabled(false);
        return;
    }
    // Placed the way it will be moved: a pending kinematic move would undo the first direct set.
    MoveBody(GlobalStartPosition);
    TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
    if (!RB_) return;
    Vector3 position = RB_->position();
    SwitchTargetWhenArrived(position);
    // MoveTowards stops at the target instead of passing it, which lets the arrival test succeed.
    // At 10 m/s and a 0.02 s step the body moves at most 0.2 m.
    MoveBody(Vector3::MoveTowards(position, TargetPosition, Speed * Time::fixedDeltaTime()));
}

void MoveRB::SwitchTargetWhenArrived(Vector3 position) {
    if (!SamePoint(position, TargetPosition)) return;
    TargetPosition = SamePoint(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
}

void MoveRB::MoveBody(Vector3 position) {
    if (UseRBMovePosition)
        RB_->MovePosition(position);
    else
        RB_->SetPosition(position);
}

} // namespace crumple
