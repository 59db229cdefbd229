#pragma once
// Spins the rigid body on its object at a constant rate about its own axes: a turning barrier, a
// turntable. On a kinematic body the turn pushes what it meets.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

class Rigidbody;
template <typename T> class FieldSet;

class RotateRB : public Behaviour {
    CRUMPLE_COMPONENT(RotateRB)
public:
    RotateRB() = default;
    RotateRB(const RotateRB& other) = default;

    // Authored: degrees per second about the body's local x, y and z.
    Vector3 RotateVelocity;

    Rigidbody* RB() const { return RB_.get(); }

    void Start() override;
    void FixedUpdate() override;

    static void Fields(FieldSet<RotateRB>& f);

private:
    Ref<Rigidbody> RB_;
};

} // namespace crumple
