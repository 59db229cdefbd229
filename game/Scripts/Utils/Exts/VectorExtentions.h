#pragma once
// Vector helpers shared by the game's components.
#include "engine/core/Vector3.h"

namespace crumple {

struct VectorExtentions {
    // The vector with its y component set to 0 (its projection on the ground plane).
    static Vector3 ZeroHeight(Vector3 vector) { return {vector.x, 0.0f, vector.z}; }
};

} // namespace crumple
