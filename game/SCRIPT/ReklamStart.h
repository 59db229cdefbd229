#pragma once
// Schedules an advert call 1 s after the level opens; the call shows nothing, and the advertising service
// is not started from here.
#include "engine/scene/Behaviour.h"

namespace crumple {

class ReklamStart : public Behaviour {
    CRUMPLE_COMPONENT(ReklamStart)
public:
    static constexpr float AdvertDelaySeconds = 1.0f;

    void Start() override;
    void Reklam() {}
};

} // namespace crumple
