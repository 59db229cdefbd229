/*
 * Holds just the component's registration; the class adds no behaviour.
 */
#include "game/SCRIPT/MainGDPR.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MainGDPR)

} // namespace crumple
