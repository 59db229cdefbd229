#pragma once
// Drives the rigid body on its object back and forth between two points at a constant speed: a moving
// platform, a sliding gate. Make the body kinematic and set UseRBMovePosition so what stands on it rides
// along; a direct position set teleports and leaves riders behind.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

class Rigidbody;
template <typename T> class FieldSet;

class MoveRB : public Behaviour {
    CRUMPLE_COMPONENT(MoveRB)
public:
    MoveRB() = default;
    MoveRB(const MoveRB& other) = default;

    // Authored. The end points are in the parent's local space when the object has a parent, else world.
    Vector3 StartPosition;
    Vector3 EndPosition;
    float Speed = 10.0f; // m/s
    bool UseRBMovePosition = false;

    // Set before the first frame.
    Vector3 GlobalStartPosition;
    Vector3 GlobalEndPosition;
    Vector3 TargetPosition;
    Rigidbody* RB() const { return RB_.get(); }

    void Start() override;
    void FixedUpdate() override;

    static void Fields(FieldSet<MoveRB>& f);

private:
    void SwitchTargetWhenArrived(Vector3 position);
    void MoveBody(Vector3 position);

    Ref<Rigidbody> RB_;
};

} // namespace crumple
