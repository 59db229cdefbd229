#pragma once
// A mode's level list: one button per level, back to the map or the title; an interstitial break 1 s
// after it opens. Every list carries all the handlers; each list's buttons use its own mode's.
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class LevelSelection : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(LevelSelection)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr float AdvertDelaySeconds = 1.0f;
    // Build indices of each mode's first level.
    static constexpr int FirstCrashLevel = 6;
    static constexpr int FirstPursuitLevel = 10;
    static constexpr int FirstRaceLevel = 12;
    static constexpr int FirstRampLevel = 15;

    void Start() override;
    void Reklam();

    void Crash1();
    void Crash2();
    void Crash3();
    void Crash4();
    void Pursuit1();
    void Pursuit2();
    void Race1();
    void Race2();
    void Race3();
    void Ramp1();
    void Ramp2();
    void Ramp3();
    void Ramp4();
    void Ramp5();
    void Ramp6();
    void Ramp7();
    void Ramp8();
    void Ramp9();
    void Ramp10();
    void MainScene();
    void MapButton();
};

} // namespace crumple
