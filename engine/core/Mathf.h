/*
 * Collects small stateless float helpers for clamping, interpolation, rounding, and wrapping of
 * values and angles. The angle functions work in degrees and build on Repeat and DeltaAngle, so
 * they take the short way round across 0/360.
 */
#pragma once
// Scalar helpers with the engine's conventions (halves round to even, Lerp clamps).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace crumple::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, not the gap between 1 and the next float; as a tolerance it accepts
// little besides zero.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// Expects min <= max. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Equal ends return 0 instead of dividing by zero; values outside the range give 0 or 1.
inline float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
// Zero counts as positive and gives 1.
inline float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

// |b - a| < max(1e-6 * max(|a|, |b|), 8 * smallest denormal).
inline bool Approximately(float a, float b) {
    // The Epsilon term lets two zeros compare equal, since the comparison is strict and the
    // relative term is then 0.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Rounds halves to the even neighbour (banker's rounding), as the default FP environment does.
inline float Round(float f) {
    return std::nearbyint(f);
}
// 2.5 gives 2 and 3.5 gives 4. The value must fit in an int, as the cast is undefined otherwise.
inline int RoundToInt(float f) {
    return static_cast<int>(std::nearbyint(f));
}
inline int FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}
inline int CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}

// Lands exactly on target once it is within maxDelta, so repeated calls do not oscillate. A
// negative maxDelta moves away from it.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Floor rather than truncation keeps negatives in range: Repeat(-30, 360) is -30 + 360 = 330. The
// clamp absorbs rounding at the ends; length must not be zero.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Runs up to length and back down: PingPong(5, 3) has t = 5 in a period of 6 and gives 3 - |5 - 3|
// = 1.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10, Repeat(-340, 360) gives 20; from 10 to 350 it gives 340, which becomes -20.
    float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Returns target as given, not its nearest equivalent: from 350 towards 10, a step of 5 gives
    // 355 but a step of 30 gives 10.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// The cubic 3t² - 2t³ has zero slope at both ends; t = 0.25 gives a weight of 0.15625.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Critically damped spring towards target; velocity is carried by the caller.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime);

inline bool IsFinite(float f) {
    return std::isfinite(f);
}
inline bool AllFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace crumple::Mathf
