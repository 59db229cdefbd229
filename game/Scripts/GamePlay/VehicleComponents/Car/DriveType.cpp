/*
 * Registers the three drive layouts with the names that stand for them in authored data.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Car/DriveType.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(DriveType, {"FWD", DriveType::FWD}, {"RWD", DriveType::RWD}, {"AWD", DriveType::AWD})

} // namespace crumple
