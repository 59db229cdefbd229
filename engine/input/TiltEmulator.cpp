#include "engine/input/TiltEmulator.h"
#include "engine/core/Mathf.h"
#include <cmath>

namespace crumple {

Vector3 TiltEmulator::Update(bool left, bool right, float dt) {
    float target = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    x_ = Mathf::MoveTowards(x_, target, kRate * dt);
    return acceleration();
}

// Gravity keeps its length as the device rolls: what leaves z shows up in x.
Vector3 TiltEmulator::acceleration() const {
    return {x_, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x_ * x_))};
}

} // namespace crumple
