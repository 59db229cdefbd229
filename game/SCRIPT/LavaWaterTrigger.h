#pragma once
// Lava or water in a level: the death panel when the player falls in; restart reloads the level (no
// advert); or go to the level's own list or the map. An interstitial break 1 s after the level opens.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class LavaWaterTrigger : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(LavaWaterTrigger)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr float AdvertDelaySeconds = 1.0f;

    Ref<GameObject> deadPanel; // authored

    static void Fields(FieldSet<LavaWaterTrigger>& f) { f.Add("deadPanel", &LavaWaterTrigger::deadPanel); }

    void Start() override;
    void Reklam();
    void OnTriggerEnter(Collider& other) override;
    void Restart();
    void LevelButton();
    void MapButton();
};

} // namespace crumple
