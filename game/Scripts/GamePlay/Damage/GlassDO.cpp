/*
 * Swaps one material slot, or hides the renderer, when the pane dies, and reverses that on repair.
 * InitDamageObject must run first, as it finds the renderer and remembers the intact material. A
 * null _Renderer afterwards means there is nothing to show, and DoDeath and RestoreObject then
 * skip the visual part while health, shards and the cue still work.
 */
#include "game/Scripts/GamePlay/Damage/GlassDO.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(GlassDO)

void GlassDO::Fields(FieldSet<GlassDO>& f) {
    f.Base<DamageableObject>();
    f.Add("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial);
    f.Add("ShardsParticles", &GlassDO::ShardsParticles);
    f.Add("GlassMaterialIndex", &GlassDO::GlassMaterialIndex);
    f.Add("SoundShardsType", &GlassDO::SoundShardsType);
}

void GlassDO::InitDamageObject() {
    if (_GlassInited) return;
    _GlassInited = true;
    DamageableObject::InitDamageObject();
    // Comes before the renderer checks, so the shards are hidden even when one of them returns
    // early.
    ShowShards(false);
    _Renderer = GetComponent<crumple::Renderer>();
    if (!_Renderer) {
        // Still breaks and loses health; there is just nothing to show.
        Log::Error("[{0}] {1} without Renderer", name(), TypeName());
        return;
    }
    Materials = _Renderer->sharedMaterials();
    // With two slots, indices 0 and 1 pass and 2 fails. Dropping the renderer on failure keeps
    // SetGlassMaterial from indexing outside the array.
    if (GlassMaterialIndex < 0 || GlassMaterialIndex >= static_cast<int>(Materials.size())) {
        Log::Error("[{0}] GlassMaterialIndex {1} is not a material slot of its renderer ({2} slots)", name(),
                   GlassMaterialIndex, Materials.size());
        _Renderer.reset();
        Materials.clear();
        return;
    }
    _DefaultGlassMaterial = Materials[GlassMaterialIndex];
}

void GlassDO::SetGlassMaterial(const MaterialPtr& material) {
    if (!_Renderer) return;
    // The whole array is handed back, so the other slots keep the materials read at set-up.
    Materials[GlassMaterialIndex] = material;
    _Renderer->SetSharedMaterials(Materials);
}

void GlassDO::ShowShards(bool value) {
    if (!ShardsParticles) return;
    // The object is activated before Play, since an inactive particle system would not run.
    ShardsParticles->gameObject()->SetActive(value);
    if (value) ShardsParticles->Play();
}

void GlassDO::DoDeath() {
    DamageableObject::DoDeath();
    if (_Renderer) {
        if (BrokenGlassMaterial)
            SetGlassMaterial(BrokenGlassMaterial);
        else
            _Renderer->SetEnabled(false);
    }
    ShowShards(true);
    ActionExtentions::SafeInvoke(GlassShardsAction, SoundShardsType, transform()->position());
}

void GlassDO::RestoreObject() {
    DamageableObject::RestoreObject();
    if (_Renderer) {
        // Takes the same branch as DoDeath, so BrokenGlassMaterial must not be set or cleared
        // between break and repair.
        if (BrokenGlassMaterial)
            SetGlassMaterial(_DefaultGlassMaterial);
        else
            _Renderer->SetEnabled(true);
    }
    ShowShards(false);
}

} // namespace crumple
