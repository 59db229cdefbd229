/*
 * Remembers the local position at Awake, lets deformation add offsets to it and resets it on
 * restore.
 */
#include "game/Scripts/GamePlay/Damage/MoveableDO.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"

namespace crumple {

void MoveableDO::Awake() {
    DamageableObject::Awake();
    InitialPos = transform()->localPosition();
}

void MoveableDO::RestoreObject() {
    DamageableObject::RestoreObject();
    transform()->SetLocalPosition(InitialPos);
}

void MoveableDO::MoveObject(Vector3 damageVelocity) {
    // Offsets accumulate without a limit here, so repeated hits push the piece further.
    transform()->SetLocalPosition(transform()->localPosition() + damageVelocity);
}

void MoveableDO::Fields(FieldSet<MoveableDO>& f) {
    f.Base<DamageableObject>();
}

CRUMPLE_REGISTER_COMPONENT(MoveableDO)

} // namespace crumple
