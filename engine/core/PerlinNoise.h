#pragma once
// Deterministic two-dimensional gradient noise (improved Perlin: quintic fade, fixed permutation).

namespace crumple {

class PerlinNoise {
public:
    // Smooth noise in [0, 1], 0.5 on every integer lattice point, repeating every 256 units on each
    // axis. Non-finite inputs read 0.5.
    static float Noise(float x, float y);
};

} // namespace crumple
