/*
 * Answers static clock queries from the current engine's TimeState, or from a constant default
 * state when no engine is current. The two setters limit their input and do nothing without an
 * engine.
 */
#include "engine/scene/Time.h"
#include "engine/scene/Engine.h"
#include <algorithm>

namespace crumple {
namespace {
// Without an engine, deltaTime() is 0, fixedDeltaTime() 0.02 and timeScale() 1.
const TimeState kIdle{};
const TimeState& readState() {
    Engine* e = Engine::TryCurrent();
    return e ? e->time() : kIdle;
}
} // namespace

float Time::deltaTime() {
    const TimeState& t = readState();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    return readState().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return readState().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float value) {
    // Keeps the step above zero: 0 or a negative value becomes 0.0001.
    if (Engine* e = Engine::TryCurrent()) e->time().fixedDeltaTime = std::max(0.0001f, value);
}
float Time::timeScale() {
    return readState().timeScale;
}
void Time::SetTimeScale(float value) {
    // Goes through the engine's own setter instead of writing the field, unlike the fixed step
    // above.
    if (Engine* e = Engine::TryCurrent()) e->SetTimeScale(std::clamp(value, 0.0f, 100.0f));
}
float Time::maximumDeltaTime() {
    return readState().maximumDeltaTime;
}
float Time::time() {
    const TimeState& t = readState();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::fixedTime() {
    return static_cast<float>(readState().fixedTime);
}
float Time::unscaledTime() {
    return static_cast<float>(readState().unscaledTime);
}
float Time::timeSinceLevelLoad() {
    const TimeState& t = readState();
    // Subtracts in double and narrows last: near 100000 seconds adjacent floats are about 0.008
    // apart, which would make a short difference coarse.
    return static_cast<float>((t.inFixedStep ? t.fixedTime : t.time) - t.levelLoadTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(readState().realtimeSinceStartup);
}
long Time::frameCount() {
    return readState().frameCount;
}
bool Time::inFixedTimeStep() {
    return readState().inFixedStep;
}

} // namespace crumple
