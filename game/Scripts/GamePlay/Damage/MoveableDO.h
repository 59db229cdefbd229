#pragma once
// A damageable piece that body deformation pushes around instead of bending; restore puts it back.
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"

namespace crumple {

class MoveableDO : public DamageableObject {
    CRUMPLE_COMPONENT(MoveableDO)
public:
    MoveableDO() = default;
    MoveableDO(const MoveableDO& other) = default;

    void Awake() override;
    void RestoreObject() override;
    // Adds the displacement to the local position as it is (the caller works in the object's own axes).
    virtual void MoveObject(Vector3 damageVelocity);

    static void Fields(FieldSet<MoveableDO>& f);

protected:
    // Local position at creation.
    Vector3 InitialPos;
};

} // namespace crumple
