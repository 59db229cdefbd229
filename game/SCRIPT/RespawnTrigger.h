#pragma once
// A respawn volume: tags its own object "Player" before the first frame; entering it does nothing.
#include "engine/scene/Behaviour.h"

namespace crumple {

class RespawnTrigger : public Behaviour {
    CRUMPLE_COMPONENT(RespawnTrigger)
public:
    void Start() override;
    void OnTriggerEnter(Collider&) override {}
};

} // namespace crumple
