#pragma once
// Unit conversion constants for display.
namespace crumple {

class C {
public:
    static constexpr float MPHMult = 2.236936f; // metres per second to miles per hour
    static constexpr float KPHMult = 3.6f;      // metres per second to kilometres per hour
};

} // namespace crumple
