/*
 * Computes gradient noise by hashing the four corners of the cell around a point to fixed
 * gradients and blending their contributions. Noise works in double precision from the 256-entry
 * table; the two public tables hold the same data laid out for NoiseFast. The permutation, the
 * gradient order and the scale must stay in step between both paths, or their results will drift
 * apart.
 */
#include "engine/core/PerlinNoise.h"
#include <array>
#include <cmath>

namespace crumple {
namespace {

// Ken Perlin's reference permutation of 0..255.
constexpr std::array<unsigned char, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int perm(int i) {
    // The mask wraps the sums made in Noise, so the neighbour of cell 255 is cell 0, which makes
    // the noise repeat without a seam.
    return kPermutation[static_cast<unsigned>(i) & 255u];
}

double fade(double t) {
    // 6t⁵ - 15t⁴ + 10t³ runs from 0 to 1 with zero first and second derivatives at both ends, so
    // neighbouring cells join smoothly. At t = 0.5 it gives 0.125 * 4 = 0.5.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Eight unit gradients 45° apart. With unit gradients 2-D Perlin noise stays within ±√½.
double gradient(int hash, double x, double y) {
    constexpr double d = 0.70710678118654752;
    // Only the low three bits choose a direction. The cases follow the order of the pairs in
    // kGradients.
    switch (hash & 7) {
    case 0:
        return x;
    case 1:
        return -x;
    case 2:
        return y;
    case 3:
        return -y;
    case 4:
        return d * (x + y);
    case 5:
        return d * (x - y);
    case 6:
        return d * (-x + y);
    default:
        return d * (-x - y);
    }
}

// Cell index modulo 256. Floats this large have no fraction left, so every such input is a lattice
// point (noise 0.5) whatever index it gets; the guard only keeps the cast defined.
int latticeIndex(double floored) {
    long long i = std::fabs(floored) < 4e18 ? static_cast<long long>(floored) : 0;
    // Masking also wraps negative cells correctly: -1 becomes 255, where the % operator would
    // leave it negative.
    return static_cast<int>(i & 255);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

} // namespace

const std::array<unsigned char, 512> PerlinNoise::kPermutation2 = [] {
    // NoiseFast adds a table value to a cell index and then 1, at most 255 + 255 + 1 = 511, the
    // last entry here.
    std::array<unsigned char, 512> twice{};
    for (size_t i = 0; i < twice.size(); ++i)
        twice[i] = kPermutation[i & 255u];
    return twice;
}();

// Pair k must equal case k of gradient(): pair 5 is (0.707, -0.707), matching d * (x - y).
const std::array<float, 16> PerlinNoise::kGradients = {1.0f,         0.0f,        -1.0f,        0.0f,
                                                       0.0f,         1.0f,        0.0f,         -1.0f,
                                                       0.70710678f,  0.70710678f, 0.70710678f,  -0.70710678f,
                                                       -0.70710678f, 0.70710678f, -0.70710678f, -0.70710678f};

float PerlinNoise::Noise(float x, float y) {
    // Floor and the offsets below would otherwise carry NaN into the result.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    double fx = std::floor(static_cast<double>(x)), fy = std::floor(static_cast<double>(y));
    // Offsets of the point from the cell's lower corner; they also serve as the blend positions.
    double px = x - fx, py = y - fy;
    int xi = latticeIndex(fx), yi = latticeIndex(fy);
    // In these names the first letter is the x side and the second the y side, a for the lower and
    // b for the upper, so ab is the corner at (xi, yi + 1).
    int aa = perm(perm(xi) + yi), ab = perm(perm(xi) + yi + 1);
    int ba = perm(perm(xi + 1) + yi), bb = perm(perm(xi + 1) + yi + 1);
    double u = fade(px), v = fade(py);
    // Each corner's gradient is dotted with the offset from that corner, blended along x and then
    // along y. At a lattice point such as (2, 3) the offsets and weights are 0, so n is 0 and the
    // result 0.5.
    double n = lerp(lerp(gradient(aa, px, py), gradient(ba, px - 1.0, py), u),
                    lerp(gradient(ab, px, py - 1.0), gradient(bb, px - 1.0, py - 1.0), u), v);
    double scaled = 0.5 + n * 0.70710678118654752; // ±√½ → 0..1
    // Rounding can push an extreme slightly outside 0..1.
    return static_cast<float>(scaled < 0.0 ? 0.0 : (scaled > 1.0 ? 1.0 : scaled));
}

} // namespace crumple
