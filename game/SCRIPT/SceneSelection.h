#pragma once
// The map: one button per mode opens that mode's level list; an interstitial break 1 s after it opens.
#include "engine/scene/Behaviour.h"

namespace crumple {

class SceneSelection : public Behaviour {
    CRUMPLE_COMPONENT(SceneSelection)
public:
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
