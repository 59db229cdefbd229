#pragma once
// Health of a breakable piece of a vehicle (wheel, glass, lamp, engine, dashboard). Damage lowers the
// health, raises the change event and, on reaching zero, the death event; restore returns to full health.
// Subclasses give death and restoration their visible consequences through the virtual hooks.
#include "engine/core/Action.h"
#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

class MeshFilter;
template <typename T> class FieldSet;

class DamageableObject : public Behaviour {
    CRUMPLE_COMPONENT(DamageableObject)
public:
    DamageableObject() = default;
    DamageableObject(const DamageableObject& other) = default;

    // Authored.
    float Health = 100.0f;
    // The most health one SetDamage call can take away.
    float MaxDamage = Mathf::Infinity;

    // Signed change of health: negative for damage, positive for restoration.
    Action<float> OnChangeHealthAction;
    Action<> OnDeathAction;

    bool IsInited() const { return _IsInited; }
    float InitHealth() const { return _InitHealth; }
    float HealthPercent() const { return _HealthPercent; }
    bool IsDead() const { return Health <= 0.0f; }
    // Centre of the mesh in the object's own space, computed once at creation.
    Vector3 LocalCenterPoint() const { return _LocalCenterPoint; }
    // The mesh component on the same object (none when it has none).
    crumple::MeshFilter* MeshFilter();

    void Awake() override;
    virtual void InitDamageObject();
    virtual void SetDamage(float damage);
    virtual void DoDeath() {}
    virtual void RestoreObject();

    float GetClampedDamage(float damage) const;
    Vector3 CalculateLocalCenterPoint();
    // Takes all remaining health at once, whatever MaxDamage says.
    void Kill();
    // Raises the death event and the death hook without touching the health.
    void Death();

    static void Fields(FieldSet<DamageableObject>& f);

protected:
    void UpdateHealthPercent();

private:
    bool _IsInited = false;
    float _InitHealth = 0.0f;
    float _HealthPercent = 0.0f;
    bool LocalCenterPointIsCalculated = false;
    Ref<crumple::MeshFilter> _MeshFilter;
    Vector3 _LocalCenterPoint;
};

} // namespace crumple
