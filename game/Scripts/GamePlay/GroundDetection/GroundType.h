#pragma once
// Surface kinds; the lookup key of the surface records.
#include <cstdint>

namespace crumple {

enum class GroundType : int32_t {
    Default = 0,
    Asphalt = 1,
    Ground = 2,
    Sand = 3,
    Gravel = 4,
    Dirt = 5,
    Desert = 6,
};

} // namespace crumple
