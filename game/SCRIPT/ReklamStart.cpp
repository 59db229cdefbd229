/*
 * Schedules one delayed call from Start; the called method is empty.
 */
#include "game/SCRIPT/ReklamStart.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ReklamStart)

void ReklamStart::Start() {
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

} // namespace crumple
