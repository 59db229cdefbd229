#pragma once
// Labels vehicle kinds for configuration; the vehicle framework never branches on it.
#include <cstdint>

namespace crumple {

enum class VehicleType : int32_t {
    None = 0,
    Car = 1,
    CarWithTrailer = 2,
    Truck = 3,
    Trailer = 4,
    TruckWithTrailer = 5,
};

} // namespace crumple
