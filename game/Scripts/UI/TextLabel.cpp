/*
 * Registers the label component, whose data and field list are in the header.
 */
#include "game/Scripts/UI/TextLabel.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TextLabel)

} // namespace crumple
