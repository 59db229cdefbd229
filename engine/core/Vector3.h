/*
 * Supplies the vector arithmetic and geometry for positions, directions and scales, wholly inline
 * and mostly on values: apart from the compound assignments, operator[] and the in-place
 * Normalize, functions return new vectors. The geometric helpers build on Dot, Cross and the
 * squared length, and compare squares where that saves a root. Those that divide by a length test
 * it first and settle on a fixed result for degenerate input, while plain operator/ leaves that to
 * its caller. Scalar helpers such as clamping and damping come from Mathf.
 */
#pragma once
// 3-component float vector; left-handed axes: +X right, +Y up, +Z forward.
#include "engine/core/Mathf.h"
#include <cmath>

namespace crumple {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // 0 is x and 1 is y; every other index gives z without a range check, so callers keep i within
    // 0..2.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Dividing by zero gives infinities or NaN, not an error; Normalize, Project and MoveTowards
    // test their divisor beforehand.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3& operator/=(float s) { return *this = *this / s; }
    // Approximate equality, like the engine of record: squared distance below 1e-10.
    constexpr bool operator==(Vector3 o) const { return SqrMagnitude(*this - o) < 9.99999944e-11f; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping the arguments negates the result: Cross(forward, right) is (0,
    // 1, 0), up, and Cross(right, forward) is down.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    static float Magnitude(Vector3 v) { return v.magnitude(); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A length of 1e-5 or less gives zero, as
    // does a NaN length, which fails the comparison. The result is therefore not certain to have
    // length 1.
    static Vector3 Normalize(Vector3 v) {
        float m = v.magnitude();
        return m > 1e-5f ? v / m : zero();
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t outside 0..1 extrapolates along the line. At t = 1 the result can differ from b by
    // rounding.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Per component as std::fmin/std::fmax give it (a NaN loses to a number), written so that it compiles
    // to compare-and-select instead of a call into libm: bounds of bent meshes take these per vertex. The
    // comparisons are the quiet ones, so a NaN raises no invalid-operation flag (tests trap on it).
    static float MinOf(float a, float b) { return (std::isless(a, b) || std::isnan(b)) ? a : b; }
    // With a NaN in a, the comparison is false and b is returned; with a NaN in b, the second test
    // returns a. Only two NaNs give NaN.
    static float MaxOf(float a, float b) { return (std::isgreater(a, b) || std::isnan(b)) ? a : b; }
    static Vector3 Min(Vector3 a, Vector3 b) { return {MinOf(a.x, b.x), MinOf(a.y, b.y), MinOf(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {MaxOf(a.x, b.x), MaxOf(a.y, b.y), MaxOf(a.z, b.z)}; }
    // Dividing by the squared length lets onNormal have other lengths than 1: (3, 4, 0) on (2, 0,
    // 0) has dot 6, over 4 is 1.5, giving (3, 0, 0). A nearly zero onNormal gives zero, so
    // ProjectOnPlane then returns v unchanged.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sqr = SqrMagnitude(onNormal);
        return sqr < Mathf::Epsilon ? zero() : onNormal * (Dot(v, onNormal) / sqr);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    // normal must have length 1, as nothing here divides by it. (1, -1, 0) off (0, 1, 0) has dot
    // -1, so twice the normal is added: (1, 1, 0).
    static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
    // The root is taken only when v is too long. (6, 8, 0) with maxLength 5 compares 100 with 25,
    // then scales by 5 / 10 to (3, 4, 0). Squaring hides the sign of maxLength, so it should not
    // be negative.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float sqr = v.sqrMagnitude();
        return sqr > maxLength * maxLength ? v * (maxLength / std::sqrt(sqr)) : v;
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float dist = d.magnitude();
        // Returns target itself, so the last step neither overshoots nor leaves a rounding gap.
        // The zero test matters for a negative maxDelta, which gets past the first comparison and
        // would divide by zero below.
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d / dist * maxDelta;
    }
    // Degrees 0..180; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Rounding can carry the ratio of parallel vectors slightly past 1, where acos gives NaN.
        float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Angle with the sign of dot(axis, cross(from, to)): to the right of forward about +Y is positive.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        // axis decides only the sign; the size is the full angle between the vectors, not one
        // measured around axis. From forward to right about up, the cross product is (0, 1, 0), so
        // the result is +90. When the dot is 0, as for parallel or opposite vectors, the angle
        // stays positive.
        float angle = Angle(from, to);
        float s = Dot(axis, Cross(from, to));
        return s < 0.0f ? -angle : angle;
    }
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity) {
        // Each axis is damped alone with its own velocity component, and maxSpeed goes to each in
        // full, not to the vector's length. Mathf takes maxSpeed before deltaTime, the reverse of
        // this function.
        return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, deltaTime),
                Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, deltaTime),
                Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, maxSpeed, deltaTime)};
    }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

} // namespace crumple
