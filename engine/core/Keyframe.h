#pragma once
// One key of an AnimationCurve: a value at a time, with the slopes leaving and entering it.
#include <cstdint>

namespace crumple {

// Which of a key's tangent weights are used. An unweighted side behaves as weight 1/3, which makes
// a segment the plain cubic Hermite between its keys.
enum class WeightedMode : std::uint8_t { None = 0, In = 1, Out = 2, Both = 3 };

inline constexpr float kDefaultTangentWeight = 1.0f / 3.0f;

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  // slope (value per unit time) arriving at this key
    float outTangent = 0.0f; // slope leaving this key
    // Fraction of the neighbouring segment's length the tangent handle reaches, 0..1.
    float inWeight = kDefaultTangentWeight;
    float outWeight = kDefaultTangentWeight;
    WeightedMode weightedMode = WeightedMode::None;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_, float inWeight_,
                       float outWeight_, WeightedMode mode = WeightedMode::None)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_), inWeight(inWeight_),
          outWeight(outWeight_), weightedMode(mode) {}

    constexpr bool inWeighted() const {
        return weightedMode == WeightedMode::In || weightedMode == WeightedMode::Both;
    }
    constexpr bool outWeighted() const {
        return weightedMode == WeightedMode::Out || weightedMode == WeightedMode::Both;
    }

    constexpr bool operator==(const Keyframe&) const = default;
};

} // namespace crumple
