#pragma once
// A police car's roof bar and siren: while the car's pursuit driver is chasing, the red and blue lamps take
// turns and the siren wails; otherwise both lamps are dark and the siren is silent.
#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

class AudioSource;
class MeshRenderer;
class PursuitAIControl;
template <typename T> class FieldSet;

class PoliceLightBar : public Behaviour {
    CRUMPLE_COMPONENT(PoliceLightBar)
public:
    PoliceLightBar() = default;
    PoliceLightBar(const PoliceLightBar& other) = default;

    // ---- Authored ----
    Ref<MeshRenderer> RedLamp;
    Ref<MeshRenderer> BlueLamp;
    MaterialPtr RedOnMaterial;
    MaterialPtr BlueOnMaterial;
    MaterialPtr OffMaterial;
    float FlashPeriod = 0.5f; // s for one red and one blue flash
    Ref<AudioSource> Siren;

    bool Flashing() const { return flashing_; }
    // Which lamp is lit at `time` s into a flash cycle of `period` s: the red one in its first half.
    static bool RedPhase(float time, float period);

    void Start() override;
    void Update() override;

    static void Fields(FieldSet<PoliceLightBar>& f);

private:
    bool Pursuing();
    void Show(bool red, bool blue);

    Ref<PursuitAIControl> driver_;
    bool flashing_ = false;
    float flashTime_ = 0.0f;
};

} // namespace crumple
