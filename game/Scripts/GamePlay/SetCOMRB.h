#pragma once
// Fixes the centre of mass of the rigid body on its object at ComPos (local to the object).
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

class SetCOMRB : public Behaviour {
    CRUMPLE_COMPONENT(SetCOMRB)
public:
    Vector3 ComPos;

    void Start() override;

    static void Fields(FieldSet<SetCOMRB>& f) { f.Add("ComPos", &SetCOMRB::ComPos); }
};

} // namespace crumple
