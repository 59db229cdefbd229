/*
 * Runs the life of a health value: Awake records the authored health as the full amount, SetDamage
 * and Kill lower it, and RestoreObject returns it to that amount. These methods report the change
 * through OnChangeHealthAction, and a death raises OnDeathAction before DoDeath runs. SetDamage
 * and Kill ignore an object that is already dead, while Death has no such check.
 */
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {

void DamageableObject::Awake() {
    Behaviour::Awake();
    InitDamageObject();
    _LocalCenterPoint = CalculateLocalCenterPoint();
}

crumple::MeshFilter* DamageableObject::MeshFilter() {
    if (!_MeshFilter) _MeshFilter = GetComponent<crumple::MeshFilter>();
    return _MeshFilter.get();
}

void DamageableObject::InitDamageObject() {
    // A repeated call must not record an already damaged health as the full amount.
    if (_IsInited) return;
    _IsInited = true;
    _InitHealth = Health;
    _HealthPercent = 1.0f;
}

void DamageableObject::UpdateHealthPercent() {
    // An object authored with no health has nothing to be a percentage of: it reads as empty, not NaN.
    _HealthPercent = _InitHealth > 0.0f ? Mathf::Clamp01(Health / _InitHealth) : 0.0f;
}

float DamageableObject::GetClampedDamage(float damage) const {
    return Mathf::Clamp(damage, 0.0f, MaxDamage);
}

Vector3 DamageableObject::CalculateLocalCenterPoint() {
    if (LocalCenterPointIsCalculated) return _LocalCenterPoint;
    LocalCenterPointIsCalculated = true;
    crumple::MeshFilter* filter = MeshFilter();
    if (!filter || !filter->sharedMesh() || filter->sharedMesh()->vertexCount() == 0) return Vector3::zero();
    Vector3 sum;
    for (const Vector3& v : filter->sharedMesh()->vertices())
        sum += v;
    // The centre is the mean of the vertex positions, so densely modelled areas pull it toward
    // them.
    return sum / static_cast<float>(filter->sharedMesh()->vertexCount());
}

void DamageableObject::SetDamage(float damage) {
    damage = GetClampedDamage(damage);
    if (IsDead()) return;
    // Health may fall below zero: 30 hit by 50 becomes -20, the percentage clamps to 0 and the
    // event carries -50. Restoring to 100 then reports 120.
    Health -= damage;
    UpdateHealthPercent();
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
    if (!IsDead()) return;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::Kill() {
    if (IsDead()) return;
    // Subscribers read the remaining health while the change event runs.
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    _HealthPercent = 0.0f;
    Health = 0.0f;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::Death() {
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::RestoreObject() {
    float diff = _InitHealth - Health;
    // An object at full health raises no event.
    if (diff == 0.0f) return;
    Health = _InitHealth;
    _HealthPercent = 1.0f;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, diff);
}

void DamageableObject::Fields(FieldSet<DamageableObject>& f) {
    f.Add("Health", &DamageableObject::Health);
    f.Add("MaxDamage", &DamageableObject::MaxDamage);
}

CRUMPLE_REGISTER_COMPONENT(DamageableObject)

} // namespace crumple
