#pragma once
// Four floats side by side for the wheel sub-step loop (GCC/Clang vector extensions: SSE on x86, NEON on
// ARM), with the few operations it needs written so that each is one or two instructions.
#include <climits>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace crumple::lanes {

typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));

inline F4 Splat(float x) {
    return F4{x, x, x, x};
}
// Vector casts reinterpret the bits in registers (std::bit_cast would go through memory).
inline I4 Bits(F4 x) {
    return (I4)x;
}
inline F4 Floats(I4 x) {
    return (F4)x;
}
inline F4 Select(I4 mask, F4 a, F4 b) {
    return mask ? a : b;
}
inline F4 Abs(F4 x) {
    return Floats(Bits(x) & I4{INT_MAX, INT_MAX, INT_MAX, INT_MAX});
}
inline I4 SignBits(F4 x) {
    return Bits(x) & I4{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
}
// ±1 with the sign of x, without a branch.
inline F4 SignOf(F4 x) {
    return Floats(Bits(Splat(1.0f)) | SignBits(x));
}
// x ≥ 0 given the sign bits in `sign`.
inline F4 WithSign(F4 x, I4 sign) {
    return Floats(Bits(x) | sign);
}
inline F4 Max(F4 a, F4 b) {
#if defined(__SSE__)
    return (F4)_mm_max_ps((__m128)a, (__m128)b);
#else
    return Select(a > b, a, b);
#endif
}
inline F4 Min(F4 a, F4 b) {
#if defined(__SSE__)
    return (F4)_mm_min_ps((__m128)a, (__m128)b);
#else
    return Select(a < b, a, b);
#endif
}
inline F4 Sqrt(F4 x) {
#if defined(__SSE__)
    return (F4)_mm_sqrt_ps((__m128)x);
#elif defined(__aarch64__)
    return (F4)vsqrtq_f32((float32x4_t)x);
#else
    return F4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}
// Lane j of x in every lane.
template <int j> inline F4 Broadcast(F4 x) {
#if defined(__clang__)
    return __builtin_shufflevector(x, x, j, j, j, j);
#else
    return __builtin_shuffle(x, I4{j, j, j, j});
#endif
}
// Every lane of a comparison result set.
inline bool All(I4 mask) {
#if defined(__SSE__)
    return _mm_movemask_ps((__m128)mask) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}
inline float Sum(F4 x) {
    return (x[0] + x[1]) + (x[2] + x[3]);
}

// atan on [0, 1] to about 1e-5 rad (odd polynomial of degree 11), split so the dependency chain stays
// short: t·(c0 + c1 u) + t u²·((c2 + c3 u) + u²·(c4 + c5 u)) with u = t².
inline F4 AtanUnit(F4 t) {
    F4 u = t * t, u2 = u * u, tu2 = t * u2;
    F4 low = t * (Splat(0.99997726f) + u * Splat(-0.33262347f));
    F4 high =
        (Splat(0.19354346f) + u * Splat(-0.11643287f)) + u2 * (Splat(0.05265332f) + u * Splat(-0.01172120f));
    return low + tu2 * high;
}

// atan(y / x) for x > 0 with one division, as AtanUnit of the smaller over the larger magnitude.
inline F4 AtanRatio(F4 y, F4 x) {
    F4 ay = Abs(y);
    F4 p = AtanUnit(Min(ay, x) / Max(ay, x));
    F4 r = Select(ay > x, Splat(1.5707963f) - p, p);
    return WithSign(r, SignBits(y));
}

// Scalar form of AtanRatio(x, 1), for tests.
inline float AtanApprox(float x) {
    return AtanRatio(Splat(x), Splat(1.0f))[0];
}

} // namespace crumple::lanes
