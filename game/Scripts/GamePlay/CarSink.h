#pragma once
// A car lost in water or lava goes under: once it has come to rest it is taken out of the physics
// (kinematic) and lowered slowly below the surface, where it stays.
#include "engine/scene/Behaviour.h"

namespace crumple {

class CarController;

class CarSink : public Behaviour {
    CRUMPLE_COMPONENT(CarSink)
public:
    static constexpr float RestSpeed = 0.3f;   // m/s: slow enough to start going under
    static constexpr float LongestWait = 3.0f; // s: goes under then, at rest or not
    static constexpr float SinkSpeed = 0.5f;   // m/s down
    static constexpr float Depth = 1.8f;       // m under its resting height: the roof below the surface

    // Adds the sinking to `car` (once).
    static CarSink& Sink(CarController& car);

    bool sinking() const { return sinking_; }
    float sunk() const { return sunk_; }

    void FixedUpdate() override;

private:
    float waited_ = 0.0f;
    bool sinking_ = false;
    float sunk_ = 0.0f;
};

} // namespace crumple
