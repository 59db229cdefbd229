#pragma once
// What the turn signals do: nothing, blink left, blink right, or blink both (hazard).
#include <cstdint>

namespace crumple {

enum class TurnsStates : int32_t { Off = 0, Left = 1, Right = 2, Alarm = 3 };

} // namespace crumple
