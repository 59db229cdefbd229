/*
 * Splits each frame into phases with a single running mark. Lap() returns the milliseconds since
 * the mark and moves it, so each hook adds that gap to the phase that has just ended. BeginFrame()
 * must come first, as it clears the totals and sets the mark.
 */
#include "engine/scene/StepTimer.h"

namespace crumple {

double StepTimer::Lap() {
    Clock::time_point now = Clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - mark_).count();
    mark_ = now;
    return ms;
}

void StepTimer::BeginFrame() {
    current_ = {};
    mark_ = Clock::now();
}
void StepTimer::BeforeFixedStep() {
    double ms = Lap();
    (current_.fixedSteps == 0 ? current_.frameStart : current_.physics) += ms;
    // Counted after the test above, so only the gap before the first step goes to frame start;
    // gaps before later steps go to physics.
    ++current_.fixedSteps;
}
void StepTimer::FixedStep(float) {
    current_.fixedUpdate += Lap();
}
void StepTimer::AfterFixedStep() {
    current_.physics += Lap();
}
void StepTimer::BeforeUpdate() {
    double ms = Lap();
    // With no fixed step this frame, the time since the frame began is the frame start's.
    (current_.fixedSteps == 0 ? current_.frameStart : current_.physics) += ms;
}
void StepTimer::AfterUpdate() {
    current_.update += Lap();
}
void StepTimer::AfterLateUpdate() {
    current_.lateUpdate += Lap();
}
void StepTimer::EndFrame() {
    current_.render += Lap();
    // Copied only here, so last() keeps the previous frame's totals while a new frame is being
    // measured.
    last_ = current_;
}

} // namespace crumple
