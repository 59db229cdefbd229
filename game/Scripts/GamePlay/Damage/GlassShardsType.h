#pragma once
// How hard a breaking pane sounds: the sound component picks its shattering clip by it.
#include <cstdint>

namespace crumple {

enum class GlassShardsType : int32_t { None = 0, Easy = 1, Medium = 2, Hard = 3 };

} // namespace crumple
