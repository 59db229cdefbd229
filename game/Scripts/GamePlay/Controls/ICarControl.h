#pragma once
// The control-source contract a car reads every physics step: human input and AI drivers both produce it.
// Producers keep to the ranges; the contract clamps nothing.
namespace crumple {

class ICarControl {
public:
    virtual ~ICarControl() = default;

    virtual float Acceleration() const = 0; // throttle, 0..1
    virtual float BrakeReverse() const = 0; // brake pedal and reverse throttle, 0..1
    virtual float Horizontal() const = 0;   // steering, -1 full left .. +1 full right
    virtual float Pitch() const = 0;        // -1..+1, read by motorbikes only
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;
};

} // namespace crumple
