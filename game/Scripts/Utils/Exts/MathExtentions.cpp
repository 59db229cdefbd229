#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include <cmath>

namespace crumple {

float MathExtentions::Clamp(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float MathExtentions::Clamp(float value, float minValue, float maxValue) {
    if (value < minValue) return minValue;
    if (value > maxValue) return maxValue;
    return value;
}

float MathExtentions::Abs(float value) {
    return std::fabs(value);
}

int MathExtentions::Abs(int value) {
    return value < 0 ? -value : value;
}

float MathExtentions::AbsClamp(float value) {
    return AbsClamp(value, 0.0f, 1.0f);
}

float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
    return Clamp(std::fabs(value), minValue, maxValue);
}

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    // Adding or subtracting the range "until inside" is a modulo; an empty range would never end.
    if (maxValue < minValue) return minValue;
    const long long range = static_cast<long long>(maxValue) - minValue + 1;
    long long offset = (static_cast<long long>(value) - minValue) % range;
    if (offset < 0) offset += range;
    return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    const float range = maxValue - minValue;
    if (!(range > 0.0f)) return minValue;
    float wrapped = minValue + (value - minValue) - std::floor((value - minValue) / range) * range;
    // Rounding can land exactly on the excluded upper end (or a hair below the lower one).
    if (wrapped >= maxValue || wrapped < minValue) return minValue;
    return wrapped;
}

int MathExtentions::ToInt(float value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace crumple
