/*
 * Polls the pursuit driver once per frame and turns its state into lamp materials and siren
 * playback. Update compares that state with flashing_, so the siren and the flash clock change
 * only when a chase begins or ends, while Show sets the lamps on each frame. RedPhase picks the
 * lit lamp from the clock.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Light/PoliceLightBar.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PoliceLightBar)

void PoliceLightBar::Fields(FieldSet<PoliceLightBar>& f) {
    f.Add("RedLamp", &PoliceLightBar::RedLamp);
    f.Add("BlueLamp", &PoliceLightBar::BlueLamp);
    f.Add("RedOnMaterial", &PoliceLightBar::RedOnMaterial);
    f.Add("BlueOnMaterial", &PoliceLightBar::BlueOnMaterial);
    f.Add("OffMaterial", &PoliceLightBar::OffMaterial);
    f.Add("FlashPeriod", &PoliceLightBar::FlashPeriod);
    f.Add("Siren", &PoliceLightBar::Siren);
}

bool PoliceLightBar::RedPhase(float time, float period) {
    // Written negated so that a NaN period, like zero or a negative one, gives steady red and
    // never reaches fmod. With a period of 0.5, time 0.6 leaves phase 0.1, below 0.25: red; time
    // 0.8 leaves 0.3: blue.
    if (!(period > 0.0f)) return true;
    float phase = std::fmod(time, period);
    return phase < period * 0.5f;
}

void PoliceLightBar::Start() {
    if (!RedLamp || !BlueLamp) Log::Warning("[{0}] PoliceLightBar without its lamps", name());
    Show(false, false);
}

// The pursuit driver is added to the car by the level, after the car's own parts: looked up until found.
bool PoliceLightBar::Pursuing() {
    if (!driver_) {
        Transform* root = transform()->root();
        driver_ = root ? root->gameObject()->GetComponent<PursuitAIControl>() : nullptr;
    }
    // A disabled driver counts as not chasing, which ends the flashing and the siren.
    return driver_ && driver_->enabled() && driver_->InPursuit();
}

void PoliceLightBar::Update() {
    bool pursuing = Pursuing();
    if (pursuing != flashing_) {
        flashing_ = pursuing;
        // Each chase starts from the beginning of the red half.
        flashTime_ = 0.0f;
        if (Siren) {
            if (pursuing)
                Siren->Play();
            else
                Siren->Stop();
        }
    }
    if (!flashing_) {
        Show(false, false);
        return;
    }
    flashTime_ += Time::deltaTime();
    bool red = RedPhase(flashTime_, FlashPeriod);
    Show(red, !red);
}

void PoliceLightBar::Show(bool red, bool blue) {
    // When the material for the wanted state is unset, the lamp keeps the one it has.
    if (RedLamp && (red ? RedOnMaterial : OffMaterial))
        RedLamp->SetSharedMaterial(red ? RedOnMaterial : OffMaterial);
    if (BlueLamp && (blue ? BlueOnMaterial : OffMaterial))
        BlueLamp->SetSharedMaterial(blue ? BlueOnMaterial : OffMaterial);
}

} // namespace crumple
