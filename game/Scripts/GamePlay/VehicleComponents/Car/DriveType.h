#pragma once
// Drive layouts for authoring only: the layout a car drives with is the set of wheels flagged DriveWheel.
#include <cstdint>

namespace crumple {

enum class DriveType : std::int32_t { FWD = 0, RWD = 1, AWD = 2 };

} // namespace crumple
