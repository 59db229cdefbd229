#pragma once
// A lamp: a breakable pane that can be switched on and off, either hard (lit and unlit materials swapped)
// or soft (the emission colour fades). It drives an optional light source and an optional animator
// ("LightIsOn", "IsBroken"). A broken lamp stays dark whatever it is told.
#include "engine/render/MaterialPropertyBlock.h"
#include "game/Scripts/GamePlay/Damage/GlassDO.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLightType.h"

namespace crumple {

class Animator;
class Light;

class LightObject : public GlassDO {
    CRUMPLE_COMPONENT(LightObject)
public:
    LightObject() = default;
    // A copy takes the authored fields only.
    LightObject(const LightObject& other)
        : GlassDO(other), CarLightType(other.CarLightType), LightGO(other.LightGO),
          OnLightMaterial(other.OnLightMaterial), IsSoftSwitch(other.IsSoftSwitch),
          OnSwitchSpeed(other.OnSwitchSpeed), OffSwitchSpeed(other.OffSwitchSpeed),
          Intensity(other.Intensity), EnableOnStart(other.EnableOnStart) {}

    // Authored.
    crumple::CarLightType CarLightType = crumple::CarLightType::Main;
    Ref<Light> LightGO; // optional real light switched with the lamp
    MaterialPtr OnLightMaterial;
    bool IsSoftSwitch = false;
    float OnSwitchSpeed = 10.0f; // fade units per second: 0.1 s to light
    float OffSwitchSpeed = 2.0f; // 0.5 s to go dark
    float Intensity = 2.0f;      // emission level of the lit lamp
    bool EnableOnStart = false;

    // Raised once when the lamp breaks, with its role and world position (the glass cue is raised too).
    Action<crumple::CarLightType, Vector3> LampBreakAction;

    bool LightIsOn() const { return _LightIsOn; }
    // True once soft switching is prepared (the lamp belongs to a CarLighting group).
    bool SoftSwitchReady() const { return static_cast<bool>(MaterialForSoftSwitch); }
    // The emission colour last written through the property block.
    Color CurrentEmission() const;

    void InitDamageObject() override;
    void Start() override;
    void DoDeath() override;
    void RestoreObject() override;

    void TryInitSoftSwitch();
    void Switch();
    void Switch(bool value, bool forceSwitch);

    static void Fields(FieldSet<LightObject>& f);

private:
    void HardSwitch();
    Routine SoftSwitch(bool value, bool forceSwitch);
    void ApplyEmission(Color color);
    void ShowLight(bool value);
    void SetAnimatorBool(int id, bool value);

    bool _LightIsOn = false;
    MaterialPropertyBlock MaterialBlock;
    MaterialPtr MaterialForSoftSwitch;
    Ref<Animator> LightsAnimator;
    int EmissionColorPropertyID = 0;
    int AnimatorLightIsOnID = 0;
    int AnimatorIsBrokenID = 0;
    bool _LampInited = false;
    RoutineHandle SoftSwitchCoroutine;
};

} // namespace crumple
