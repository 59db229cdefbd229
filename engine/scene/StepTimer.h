#pragma once
// Per-phase times of the player loop, for the developer overlay. Added as the first system, its hooks run
// first in every phase, so the time between two of them is what the phase in between cost: frame start
// (input, UI events), the fixed steps' component work and their physics, Update, LateUpdate and timed
// calls, and drawing. Milliseconds of the last frame.
#include "engine/scene/EngineSystem.h"
#include <chrono>

namespace crumple {

class StepTimer final : public EngineSystem {
public:
    struct Phases {
        double frameStart = 0, fixedUpdate = 0, physics = 0, update = 0, lateUpdate = 0, render = 0;
        int fixedSteps = 0;
        double total() const { return frameStart + fixedUpdate + physics + update + lateUpdate + render; }
    };

    void BeginFrame() override;
    void BeforeFixedStep() override;
    void FixedStep(float dt) override;
    void AfterFixedStep() override;
    void BeforeUpdate() override;
    void AfterUpdate() override;
    void AfterLateUpdate() override;
    void EndFrame() override;

    // The last complete frame.
    const Phases& last() const { return last_; }

private:
    using Clock = std::chrono::steady_clock;
    double Lap(); // ms since the previous mark

    Clock::time_point mark_;
    Phases current_, last_;
};

} // namespace crumple
