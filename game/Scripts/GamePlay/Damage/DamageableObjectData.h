#pragma once
// A damageable object below a vehicle and the largest damage gathered for it since the last application:
// a batch of records costs each object its worst hit, not the sum of them.
#include "engine/scene/Object.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"

namespace crumple {

class DamageableObjectData {
public:
    explicit DamageableObjectData(crumple::DamageableObject* object) : DamageableObject(object) {}

    Ref<crumple::DamageableObject> DamageableObject;

    void TrySetMaxDamage(float damage) {
        if (damage > Damage) Damage = damage;
    }
    void ApplyDamage() {
        if (Damage > 0.0f && DamageableObject) DamageableObject->SetDamage(Damage);
        Damage = 0.0f;
    }
    float GatheredDamage() const { return Damage; }

private:
    float Damage = 0.0f;
};

} // namespace crumple
