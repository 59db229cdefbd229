#pragma once
// The control-source contract a car reads every physics step: human input, scripts, replays and AI drivers
// all produce a CarControls record. Producers keep to the ranges; the contract clamps nothing.
#include "game/Scripts/GamePlay/Controls/CarControls.h"

namespace crumple {

class ICarControl {
public:
    virtual ~ICarControl() = default;

    // The values in force now; a car calls this once per fixed step.
    virtual CarControls Controls() const = 0;

    // Single values, for readers outside the car's step (UI, camera, tests).
    float Acceleration() const { return Controls().Acceleration; }
    float BrakeReverse() const { return Controls().BrakeReverse; }
    float Horizontal() const { return Controls().Horizontal; }
    float Pitch() const { return Controls().Pitch; }
    bool HandBrake() const { return Controls().HandBrake; }
    bool Boost() const { return Controls().Boost; }
};

} // namespace crumple
