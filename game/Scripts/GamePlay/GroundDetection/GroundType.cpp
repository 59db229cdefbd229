/*
 * Gives each surface kind the text name it has in the field registry; a new enumerator needs an
 * entry here too.
 */
#include "game/Scripts/GamePlay/GroundDetection/GroundType.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(GroundType, {"Default", GroundType::Default}, {"Asphalt", GroundType::Asphalt},
                      {"Ground", GroundType::Ground}, {"Sand", GroundType::Sand},
                      {"Gravel", GroundType::Gravel}, {"Dirt", GroundType::Dirt},
                      {"Desert", GroundType::Desert})

} // namespace crumple
