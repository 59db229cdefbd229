#pragma once
// A breakable pane: when its health runs out it shows broken glass in its slot (or hides its renderer),
// bursts its shards and raises the shattering cue for the car's sound; a repair puts the pane back.
#include "engine/core/Action.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/Damage/GlassShardsType.h"
#include <vector>

namespace crumple {

class ParticleSystem;
class Renderer;

class GlassDO : public DamageableObject {
    CRUMPLE_COMPONENT(GlassDO)
public:
    GlassDO() = default;
    // A copy takes the authored fields only: a clone finds its own renderer.
    GlassDO(const GlassDO& other)
        : DamageableObject(other), BrokenGlassMaterial(other.BrokenGlassMaterial),
          ShardsParticles(other.ShardsParticles), GlassMaterialIndex(other.GlassMaterialIndex),
          SoundShardsType(other.SoundShardsType) {}

    // Authored.
    MaterialPtr BrokenGlassMaterial; // none: the whole renderer is hidden once broken
    Ref<ParticleSystem> ShardsParticles;
    int GlassMaterialIndex = 0;
    GlassShardsType SoundShardsType = GlassShardsType::None;

    // The shattering cue, raised once per break with the pane's world position; the car's sound plays it.
    Action<GlassShardsType, Vector3> GlassShardsAction;

    crumple::Renderer* Renderer() const { return _Renderer.get(); }
    MaterialPtr DefaultGlassMaterial() const { return _DefaultGlassMaterial; }

    void InitDamageObject() override;
    void DoDeath() override;
    void RestoreObject() override;

    static void Fields(FieldSet<GlassDO>& f);

protected:
    // The glass slot gets `material` and the array goes back to the renderer.
    void SetGlassMaterial(const MaterialPtr& material);

    Ref<crumple::Renderer> _Renderer;
    std::vector<MaterialPtr> Materials;
    MaterialPtr _DefaultGlassMaterial;

private:
    void ShowShards(bool value);

    bool _GlassInited = false;
};

} // namespace crumple
