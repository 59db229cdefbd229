#pragma once
// Keeps a part (a piston, a strut, a fork) pointed at another object, after everything else has moved in
// the frame. The look direction is taken in the parent's space, so the part turns only in its local frame.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

template <typename T> class FieldSet;

class LookAtTransform : public Behaviour {
    CRUMPLE_COMPONENT(LookAtTransform)
public:
    LookAtTransform() = default;
    LookAtTransform(const LookAtTransform& other) = default;

    // Authored.
    Ref<Transform> TargetTransform;
    Vector3 LocalPositionOffset; // added to the look direction, in the parent's space
    Vector3 RotationOffset;      // Euler degrees applied after the look rotation

    void LateUpdate() override;

    static void Fields(FieldSet<LookAtTransform>& f);

private:
    Vector3 LookDirection(const Transform& target) const;

    bool reportedMissingTarget_ = false;
};

} // namespace crumple
