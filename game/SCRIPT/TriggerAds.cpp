/*
 * Schedules an empty call whenever a collider tagged "Player" enters; other colliders are ignored.
 */
#include "game/SCRIPT/TriggerAds.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TriggerAds)

void TriggerAds::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

} // namespace crumple
