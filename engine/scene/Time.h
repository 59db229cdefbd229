/*
 * Holds the clock values in TimeState and offers them through the static functions of Time, which
 * has no data of its own.
 */
#pragma once
// Game clocks. Values read from the running engine; inside a fixed step deltaTime is the fixed step.
namespace crumple {

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    // The running clocks are doubles, because a float gets coarser as its value grows; Time
    // narrows them to float on return.
    double time = 0.0;
    double fixedTime = 0.0;
    double unscaledTime = 0.0;
    double realtimeSinceStartup = 0.0;
    // Subtracted from `time`, or from `fixedTime` inside a fixed step, by timeSinceLevelLoad().
    double levelLoadTime = 0.0;
    long frameCount = 0;
    // While true, deltaTime(), time() and timeSinceLevelLoad() answer from the fixed-step values.
    bool inFixedStep = false;
    double fixedAccumulator = 0.0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float value);
    static float timeScale();
    static void SetTimeScale(float value);
    static float maximumDeltaTime();
    static float time();
    static float fixedTime();
    static float unscaledTime();
    static float timeSinceLevelLoad();
    static float realtimeSinceStartup();
    static long frameCount();
    static bool inFixedTimeStep();
};

} // namespace crumple
