/*
 * Gives the field registry a text name for each VehicleType value; a new value has none until it
 * is listed here.
 */
#include "game/Scripts/GamePlay/VehicleComponents/VehicleType.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(VehicleType, {"None", VehicleType::None}, {"Car", VehicleType::Car},
                      {"CarWithTrailer", VehicleType::CarWithTrailer}, {"Truck", VehicleType::Truck},
                      {"Trailer", VehicleType::Trailer}, {"TruckWithTrailer", VehicleType::TruckWithTrailer})

} // namespace crumple
