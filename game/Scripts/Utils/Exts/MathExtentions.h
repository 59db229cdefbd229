#pragma once
// Small scalar helpers shared by the game's components.
namespace crumple {

struct MathExtentions {
    // value limited to 0..1.
    static float Clamp(float value);
    // minValue when value < minValue, else maxValue when value > maxValue, else value.
    static float Clamp(float value, float minValue, float maxValue);
    static float Abs(float value);
    static int Abs(int value);
    // |value| limited to at most 1.
    static float AbsClamp(float value);
    // Clamp(|value|, minValue, maxValue).
    static float AbsClamp(float value, float minValue, float maxValue);
    // value wrapped into [minValue, maxValue] (both included) by steps of (maxValue - minValue + 1):
    // Repeat(5, 0, 4) = 0, Repeat(-1, 0, 4) = 4. An empty range (maxValue < minValue) gives minValue.
    static int Repeat(int value, int minValue, int maxValue);
    // value wrapped into [minValue, maxValue) by steps of (maxValue - minValue). An empty range gives
    // minValue.
    static float Repeat(float value, float minValue, float maxValue);
    // Nearest integer; exact halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static int ToInt(float value);
};

} // namespace crumple
