#pragma once
// A lamp's role on the car; CarLighting groups its lamps by it.
#include <cstdint>

namespace crumple {

enum class CarLightType : int32_t {
    Main = 0,
    Brake = 1,
    TurnLeft = 2,
    TurnRight = 3,
    Reverse = 4,
    Alarm = 5
};

} // namespace crumple
