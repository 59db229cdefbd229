#pragma once
// The map: one button per mode opens that mode's level list; an interstitial break 1 s after it opens.
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class SceneSelection : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(SceneSelection)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr float AdvertDelaySeconds = 1.0f;

    void Start() override;
    void Reklam();

    void CrashButton();
    void PursuitButton();
    void RaceButton();
    void RampButton();
    void MainScene();
};

} // namespace crumple
