#include "game/Scripts/GamePlay/Damage/MoveableDO.h"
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
    transform()->SetLocalPosition(transform()->localPosition() + damageVelocity);
}

} // namespace crumple
