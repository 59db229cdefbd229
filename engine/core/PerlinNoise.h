#pragma once
// Deterministic two-dimensional gradient noise (improved Perlin: quintic fade, fixed permutation).

#include <array>
#include <cmath>

namespace crumple {

class PerlinNoise {
public:
    // Smooth noise in [0, 1], 0.5 on every integer lattice point, repeating every 256 units on each
    // axis. Non-finite inputs read 0.5.
    static float Noise(float x, float y);
    // The same noise in single precision, inlined for vertex loops: equal to Noise within 1e-5 for inputs
    // below 10^4 in magnitude. Finite inputs only.
    static float NoiseFast(float x, float y);

    // Ken Perlin's permutation of 0..255, twice over, so an index and its successor need no wrap.
    static const std::array<unsigned char, 512> kPermutation2;
    // The eight unit gradients, 45 degrees apart, as (x, y) pairs in the order Noise picks them.
    static const std::array<float, 16> kGradients;
};

inline float PerlinNoise::NoiseFast(float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    const float px = x - fx, py = y - fy;
    const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
    const unsigned char* p = kPermutation2.data();
    const int a = p[xi] + yi, b = p[xi + 1] + yi;
    auto grad = [](int hash, float gx, float gy) {
        const float* g = kGradients.data() + 2 * (hash & 7);
        return g[0] * gx + g[1] * gy;
    };
    auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const float u = fade(px), v = fade(py);
    const float n00 = grad(p[a], px, py), n10 = grad(p[b], px - 1.0f, py);
    const float n01 = grad(p[a + 1], px, py - 1.0f), n11 = grad(p[b + 1], px - 1.0f, py - 1.0f);
    const float nx0 = n00 + (n10 - n00) * u, nx1 = n01 + (n11 - n01) * u;
    const float scaled = 0.5f + (nx0 + (nx1 - nx0) * v) * 0.70710678f;
    return scaled < 0.0f ? 0.0f : (scaled > 1.0f ? 1.0f : scaled);
}

} // namespace crumple
