#pragma once
// Marks a control source that stays in control of its car when the player's input is bound to that car:
// the route-following AI drivers (the race and drift drivers and their positioning base) and the scripted
// drivers of tools and tests. Any other source, a pursuit driver included, is taken over by the input.
namespace crumple {

class IKeepsCarControl {
public:
    virtual ~IKeepsCarControl() = default;
};

} // namespace crumple
