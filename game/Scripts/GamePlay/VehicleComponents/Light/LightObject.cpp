/*
 * Runs one lamp: a single on/off state drives the glass material or emission colour, the light
 * source and the animator. Switch is the gate: it drops requests that change nothing, then hands
 * over to HardSwitch, which swaps materials at once, or to the SoftSwitch routine, which fades the
 * emission over several frames. Soft lamps need TryInitSoftSwitch beforehand, since without its
 * material no fade is started. Breaking and restoring touch the light source and the animator but
 * leave the stored on/off state alone.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "engine/core/Mathf.h"
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LightObject)

void LightObject::Fields(FieldSet<LightObject>& f) {
    f.Base<GlassDO>();
    f.Add("CarLightType", &LightObject::CarLightType);
    f.Add("LightGO", &LightObject::LightGO);
    f.Add("OnLightMaterial", &LightObject::OnLightMaterial);
    f.Add("IsSoftSwitch", &LightObject::IsSoftSwitch);
    f.Add("OnSwitchSpeed", &LightObject::OnSwitchSpeed);
    f.Add("OffSwitchSpeed", &LightObject::OffSwitchSpeed);
    f.Add("Intensity", &LightObject::Intensity);
    f.Add("EnableOnStart", &LightObject::EnableOnStart);
}

void LightObject::InitDamageObject() {
    // Runs once, whether reached from TryInitSoftSwitch or elsewhere; a second pass would replace
    // MaterialBlock and lose the emission colour already written to it.
    if (_LampInited) return;
    _LampInited = true;
    GlassDO::InitDamageObject();
    LightsAnimator = GetComponent<Animator>();
    EmissionColorPropertyID = Shader::PropertyToID("_EmissionColor");
    AnimatorLightIsOnID = Animator::StringToHash("LightIsOn");
    AnimatorIsBrokenID = Animator::StringToHash("IsBroken");
    MaterialBlock = MaterialPropertyBlock();
}

void LightObject::Start() {
    GlassDO::Start();
    // Inverted first, so the forced switch always takes effect.
    _LightIsOn = !EnableOnStart;
    Switch(EnableOnStart, true);
}

Color LightObject::CurrentEmission() const {
    return MaterialBlock.GetColor(EmissionColorPropertyID);
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    InitDamageObject();
    if (!_Renderer) return;
    // From now on only the emission colour tells whether the lamp is lit.
    MaterialForSoftSwitch = OnLightMaterial;
    SetGlassMaterial(OnLightMaterial);
}

void LightObject::Switch() {
    Switch(!_LightIsOn, true);
}

void LightObject::Switch(bool value, bool forceSwitch) {
    value = value && !IsDead();
    if (value == _LightIsOn) return;
    _LightIsOn = value;
    if (_Renderer) {
        if (IsSoftSwitch) {
            // A fade still running is stopped first, or two routines would write the emission in
            // turn.
            if (SoftSwitchCoroutine) StopRoutine(SoftSwitchCoroutine);
            SoftSwitchCoroutine = {};
            if (MaterialForSoftSwitch)
                SoftSwitchCoroutine = StartRoutine(SoftSwitch(_LightIsOn, forceSwitch));
        } else if (!IsDead()) {
            HardSwitch();
        }
    }
    if (!IsDead()) SetAnimatorBool(AnimatorLightIsOnID, _LightIsOn);
}

void LightObject::HardSwitch() {
    ShowLight(_LightIsOn);
    SetGlassMaterial(_LightIsOn ? OnLightMaterial : _DefaultGlassMaterial);
}

Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const float I = Intensity;
    Color target = value ? Color(I, I, I, I) : Color(0, 0, 0, 1);
    // The fade-out starts from white, not from the lit colour.
    Color start = value ? Color(0, 0, 0, I) : Color(1, 1, 1, 1);
    float rate = value ? OnSwitchSpeed : OffSwitchSpeed;
    float timer = 0.0f;
    // The light source goes out at the start of a fade-out but comes on only after a fade-in has
    // ended.
    if (!value) ShowLight(false);
    if (!forceSwitch) {
        // With the default speed of 10 and 0.02 s frames the timer gains 0.2 a frame, so the fade
        // takes about five frames; forceSwitch skips it and goes straight to the target.
        while (timer < 1.0f) {
            ApplyEmission(Color::LerpUnclamped(start, target, Mathf::Clamp01(timer)));
            timer += rate * Time::deltaTime();
            co_await WaitForNextFrame();
        }
    }
    if (value) ShowLight(true);
    ApplyEmission(target);
    SoftSwitchCoroutine = {};
}

void LightObject::ApplyEmission(Color color) {
    MaterialBlock.SetColor(EmissionColorPropertyID, color);
    if (_Renderer) _Renderer->SetPropertyBlock(MaterialBlock);
}

void LightObject::ShowLight(bool value) {
    if (LightGO) LightGO->SetEnabled(value);
}

void LightObject::SetAnimatorBool(int id, bool value) {
    if (LightsAnimator) LightsAnimator->SetBool(id, value);
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    SetAnimatorBool(AnimatorIsBrokenID, true);
    ShowLight(false);
    ActionExtentions::SafeInvoke(LampBreakAction, CarLightType, transform()->position());
}

void LightObject::RestoreObject() {
    GlassDO::RestoreObject();
    SetAnimatorBool(AnimatorIsBrokenID, false);
    // The source relights only if the lamp was on when it broke and has not been switched since,
    // because Switch stores off for a broken lamp.
    ShowLight(_LightIsOn);
}

} // namespace crumple
