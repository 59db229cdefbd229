#pragma once
// Break time in a level: every 150 s the break-time panel, and 1 s later an interstitial break. Continue
// hides the panel and the timer goes on; restart reloads the level and runs a break in the same call.
// The timers run on game time: slow motion stretches them and a pause (an advert, the pause menu) holds them.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class AdSecond : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(AdSecond)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr float BreakPeriodSeconds = 150.0f;
    static constexpr float AdvertDelaySeconds = 1.0f;

    Ref<GameObject> BreakTimePanel; // authored

    static void Fields(FieldSet<AdSecond>& f) { f.Add("BreakTimePanel", &AdSecond::BreakTimePanel); }

    void Start() override;
    void BreakTime();
    void Reklam();
    void Continue();
    void MapButton();
    void RestartButton();
};

} // namespace crumple
