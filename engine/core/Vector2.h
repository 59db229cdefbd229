/*
 * A two-component float vector, passed and returned by value. The arithmetic operators build new
 * vectors and the compound forms assign that result back. The normalising, stepping and angle
 * methods rest on magnitude and Dot, and test for tiny lengths before they divide.
 */
#pragma once
#include "engine/core/Mathf.h"
#include <cmath>

namespace crumple {

struct Vector2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    // Approximate: the squared distance must be below about 1e-10, so points closer than about
    // 1e-5 are equal. This is not transitive, as many small steps can add up to a difference.
    constexpr bool operator==(Vector2 o) const { return (x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) < 9.99999944e-11f; }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const {
        float m = magnitude();
        // A length of 1e-5 or less gives zero, so the result is not always a unit vector.
        return m > 1e-5f ? *this / m : zero();
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
        Vector2 d = target - current;
        float dist = d.magnitude();
        // With a negative maxDelta the first test fails even at the target; the second then
        // prevents 0 / 0.
        if (dist <= maxDelta || dist == 0.0f) return target;
        // From (0, 0) to (3, 4) with maxDelta 2: dist is 5, the direction (0.6, 0.8), the result
        // (1.2, 1.6).
        return current + d / dist * maxDelta;
    }
    static float Angle(Vector2 from, Vector2 to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Rounding can push the cosine just past 1, where acos would return NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static float SignedAngle(Vector2 from, Vector2 to) {
        float angle = Angle(from, to);
        // The 2D cross product gives the sign: from right (1, 0) to up (0, 1) it is 1, so
        // counter-clockwise is positive.
        return (from.x * to.y - from.y * to.x) < 0.0f ? -angle : angle;
    }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

} // namespace crumple
