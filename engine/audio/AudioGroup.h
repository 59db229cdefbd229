#pragma once
// Which volume setting a source follows besides the master volume.
#include <cstdint>

namespace crumple {

enum class AudioGroup : int32_t {
    Effects = 0,
    Engine = 1,
};

} // namespace crumple
