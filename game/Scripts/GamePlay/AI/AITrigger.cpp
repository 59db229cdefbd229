/*
 * Registers the boost trigger component and binds its authored probability by name.
 */
#include "game/Scripts/GamePlay/AI/AITrigger.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AITrigger)

void AITrigger::Fields(FieldSet<AITrigger>& f) {
    f.Add("BoostProbability", &AITrigger::BoostProbability);
}

} // namespace crumple
