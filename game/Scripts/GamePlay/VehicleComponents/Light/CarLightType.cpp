/*
 * Registers the lamp roles by name, so that authored data can say which role a lamp plays on the
 * car.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLightType.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(CarLightType, {"Main", CarLightType::Main}, {"Brake", CarLightType::Brake},
                      {"TurnLeft", CarLightType::TurnLeft}, {"TurnRight", CarLightType::TurnRight},
                      {"Reverse", CarLightType::Reverse}, {"Alarm", CarLightType::Alarm})

} // namespace crumple
