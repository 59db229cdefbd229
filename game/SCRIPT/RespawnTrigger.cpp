/*
 * Sets the tag of its own object once, in Start.
 */
#include "game/SCRIPT/RespawnTrigger.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RespawnTrigger)

void RespawnTrigger::Start() {
    gameObject()->tag = "Player";
}

} // namespace crumple
