#pragma once
// The six control values of one car for one fixed step, as plain data. A car samples its control source
// into one of these once at the top of its step and reads only the record after that, so every source
// (player input, drive script, AI driver, replay) produces the same thing and a recording of records
// replays the drive exactly.
namespace crumple {

struct CarControls {
    float Acceleration = 0.0f; // throttle, 0..1
    float BrakeReverse = 0.0f; // brake pedal and reverse throttle, 0..1
    float Horizontal = 0.0f;   // steering, -1 full left .. +1 full right
    float Pitch = 0.0f;        // -1..+1, read by motorbikes only
    bool HandBrake = false;
    bool Boost = false;
    bool operator==(const CarControls&) const = default;
};

} // namespace crumple
