/*
 * Holds just the component's registration; the class adds no behaviour.
 */
#include "game/SCRIPT/GDPRPopup.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(GDPRPopup)

} // namespace crumple
