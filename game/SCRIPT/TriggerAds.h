#pragma once
// A volume that schedules an advert call 2 s after the player enters it; the call shows nothing (the
// break was taken out of the game, the volumes stay in the levels).
#include "engine/scene/Behaviour.h"

namespace crumple {

class TriggerAds : public Behaviour {
    CRUMPLE_COMPONENT(TriggerAds)
public:
    static constexpr float AdvertDelaySeconds = 2.0f;

    void OnTriggerEnter(Collider& other) override;
    void Reklam() {}
};

} // namespace crumple
