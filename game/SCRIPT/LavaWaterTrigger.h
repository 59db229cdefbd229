#pragma once
// Lava or water in a level: the death panel when the player falls in; restart reloads the level (no
// advert). An interstitial break 1 s after the level opens.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class LavaWaterTrigger : public Behaviour {
    CRUMPLE_COMPONENT(LavaWaterTrigger)
public:
    static constexpr float AdvertDelaySeconds = 1.0f;

    Ref<GameObject> deadPanel; // authored

    static void Fields(FieldSet<LavaWaterTrigger>& f) { f.Add("deadPanel", &LavaWaterTrigger::deadPanel); }

    void Start() override;
    void Reklam();
    void OnTriggerEnter(Collider& other) override;
    void Restart();
};

} // namespace crumple
