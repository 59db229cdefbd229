#pragma once
// Seedable uniform random source (xorshift128). Game code that needs chance draws from the process-wide
// instance through the static forms; it starts from a fixed seed, so the same binary with the same inputs
// plays out the same way. Main thread only, like the rest of the simulation.
#include "engine/core/Vector3.h"
#include <array>
#include <cstdint>

namespace crumple {

class Random {
public:
    using State = std::array<std::uint32_t, 4>;

    static constexpr std::uint32_t kDefaultSeed = 0x43524D50u;

    explicit Random(std::uint32_t seed = kDefaultSeed) { SetSeed(seed); }

    void SetSeed(std::uint32_t seed);
    const State& state() const { return state_; }
    void SetState(const State& state);

    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included (either order).
    float Range(float min, float max);
    // Uniform integer from min up to but excluding max; min when they are equal. With min > max the
    // result lies in (max, min]: min is still included and max still excluded.
    int Range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    std::uint32_t NextUInt();

    // The process-wide instance and its static forms.
    static Random& Shared();
    static void InitState(std::uint32_t seed) { Shared().SetSeed(seed); }
    static float Value() { return Shared().value(); }
    static float RangeF(float min, float max) { return Shared().Range(min, max); }
    static int RangeI(int min, int max) { return Shared().Range(min, max); }
    static Vector3 InsideUnitSphere() { return Shared().insideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Shared().onUnitSphere(); }

private:
    State state_{};
};

} // namespace crumple
