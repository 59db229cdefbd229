#pragma once
// Stands in for a phone's accelerometer in mobile mode on a desktop: Keypad 4 / Keypad 6 (or [ / ]) tilt
// the device left and right, easing towards ±1 g sideways at 2 g/s and back to level when released. The
// device lies in the player's hands face up, so level reads (0, 0, −1).
#include "engine/core/Vector3.h"

namespace crumple {

class TiltEmulator {
public:
    static constexpr float kRate = 2.0f; // g per second

    Vector3 Update(bool left, bool right, float dt);
    Vector3 acceleration() const;

private:
    float x_ = 0.0f;
};

} // namespace crumple
