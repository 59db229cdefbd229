/*
 * Checks the random generator statistically and exactly, and the gradient noise by range, slope
 * and pinned values. The generator tests use fixed seeds, so their draws repeat from run to run,
 * and the tolerances are set several standard deviations wide. Private Random objects carry their
 * own state, while the static functions share one instance that has to be reseeded before its
 * draws can be compared. The noise tests need no seed: they sample grids of points, compare chosen
 * points with known results, and hold the fast form against the slower one.
 */
#include "engine/core/Random.h"
#include "engine/core/PerlinNoise.h"
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <vector>

using namespace crumple;

TEST(Random, ValueCoversTheClosedUnitInterval) {
    Random rng(7);
    // The extremes start swapped, so the first draw replaces both of them.
    float lo = 1.0f, hi = 0.0f;
    double sum = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        float v = rng.value();
        ASSERT_GE(v, 0.0f);
        // The upper bound is inclusive: a draw of exactly 1 is allowed, so callers must not scale
        // value() to an array index without clamping.
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // Of 200000 even draws about 20 fall within 1e-4 of each end, so missing an end altogether
    // means the range is cut short.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    // The mean of 200000 even draws has a standard deviation of about 0.00065, so 0.005 catches a
    // bias and not chance.
    EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(Random, FloatRangeIsInclusiveInEitherOrder) {
    Random rng(11);
    struct Case {
        float min, max;
    };
    // The cases are an ordered pair, the same pair reversed, a zero-width range, and 0.1 to 0.3,
    // whose ends have no exact float form, so rounding in the interpolation could step past them.
    for (Case c : {Case{-3.0f, 5.0f}, Case{5.0f, -3.0f}, Case{2.0f, 2.0f}, Case{0.1f, 0.3f}}) {
        float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (int i = 0; i < 20000; ++i) {
            float r = rng.Range(c.min, c.max);
            ASSERT_GE(r, lo) << c.min << ".." << c.max;
            ASSERT_LE(r, hi) << c.min << ".." << c.max;
        }
    }
}

// Integer draws exclude max but reach every other value, evenly; the degenerate and reversed ranges
// keep "min included, max excluded".
TEST(Random, IntegerRangeExcludesMax) {
    Random rng(3);
    struct Case {
        int min, max;
        std::set<int> all; // every value that must appear
    };
    // The reversed case {3, 0} counts down from 3 and stops before 0, giving 3, 2, 1. The empty
    // case {7, 7} still has to return something, and that is min.
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}}, {-2, 1, {-2, -1, 0}}, {5, 6, {5}}, {7, 7, {7}}, {3, 0, {3, 2, 1}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i)
            seen.insert(rng.Range(c.min, c.max));
        // Comparing whole sets catches a value that never appears as well as one that should not.
        EXPECT_EQ(seen, c.all) << c.min << ".." << c.max;
    }
    std::vector<int> counts(10, 0);
    for (int i = 0; i < 100000; ++i)
        ++counts[static_cast<size_t>(rng.Range(0, 10))];
    // Each of the ten counts should be 10000 with a standard deviation of about 95, so 500 leaves
    // more than five deviations.
    for (int k : counts)
        EXPECT_NEAR(k, 10000, 500);
    // The full int span must neither overflow nor return max.
    for (int i = 0; i < 1000; ++i)
        EXPECT_NE(rng.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, SameSeedSameSequenceAndStateRestores) {
    Random a(42), b(42), c(43);
    std::vector<float> fromA, fromB, fromC;
    for (int i = 0; i < 100; ++i) {
        fromA.push_back(a.value());
        fromB.push_back(b.value());
        fromC.push_back(c.value());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);

    // The state is taken after 100 draws, so this restores a point in mid-sequence, which
    // reseeding alone could not do.
    Random::State saved = a.state();
    int first = a.Range(0, 1000);
    a.SetState(saved);
    EXPECT_EQ(a.Range(0, 1000), first);

    Random zero(0); // seed 0 is a working seed, not a stuck generator
    EXPECT_NE(zero.NextUInt(), zero.NextUInt());
}

TEST(Random, SharedInstanceIsReseedable) {
    Random::InitState(1234);
    // A braced list evaluates its elements left to right, so the three draws come in a fixed
    // order. Function arguments would give no such guarantee, and the two vectors could then
    // differ.
    std::vector<float> first{Random::Value(), Random::RangeF(-1.0f, 1.0f),
                             static_cast<float>(Random::RangeI(0, 50))};
    Random::InitState(1234);
    std::vector<float> second{Random::Value(), Random::RangeF(-1.0f, 1.0f),
                              static_cast<float>(Random::RangeI(0, 50))};
    EXPECT_EQ(first, second);
    // The shared instance draws exactly what a private one with the same seed draws.
    Random::InitState(99);
    Random mine(99);
    EXPECT_EQ(Random::Value(), mine.value());
    // The shared instance outlives this test, so the default seed goes back in for whatever draws
    // from it next in the same process.
    Random::InitState(Random::kDefaultSeed);
}

TEST(Random, SpherePoints) {
    Random rng(5);
    Vector3 mean;
    for (int i = 0; i < 20000; ++i) {
        Vector3 in = rng.insideUnitSphere();
        // The squared length can be compared with 1 directly, since 1 is its own square.
        ASSERT_LE(in.sqrMagnitude(), 1.0f);
        Vector3 on = rng.onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        mean += on;
    }
    // The mean of 20000 independent unit vectors has a typical length of 1/sqrt(20000), about
    // 0.007, so 0.03 is roughly four times that.
    EXPECT_LT((mean / 20000.0f).magnitude(), 0.03f); // no preferred direction
}

TEST(PerlinNoise, StaysInUnitRangeAndUsesIt) {
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j) {
            // The grid runs from -20 to about 21 in x and 32 in y, so it covers negative
            // coordinates, and its uneven steps land at many different places inside the lattice
            // cells.
            float n = PerlinNoise::Noise(i * 0.137f - 20.0f, j * 0.173f - 20.0f);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
    // Noise that stayed near its midpoint of 0.5 would pass the range checks above but fail here.
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
}

TEST(PerlinNoise, IsContinuousAndNotConstant) {
    // Gradient noise: bounded slope everywhere, including across lattice lines.
    const float h = 1e-3f;
    float maxStep = 0.0f;
    for (float x = -3.0f; x < 3.0f; x += 0.0371f)
        for (float y = -2.0f; y < 2.0f; y += 0.0419f) {
            float n = PerlinNoise::Noise(x, y);
            maxStep = std::max({maxStep, std::fabs(PerlinNoise::Noise(x + h, y) - n),
                                std::fabs(PerlinNoise::Noise(x, y + h) - n)});
        }
    // The neighbours lie 1e-3 away, so a limit of 3e-3 allows a slope of at most 3 per unit.
    EXPECT_LT(maxStep, 3e-3f);
    // At a whole-number point the gradient's offset is zero, so the noise is at its midpoint
    // whatever the gradient is.
    for (float x : {-1.0f, 0.0f, 3.0f})
        EXPECT_FLOAT_EQ(PerlinNoise::Noise(x, 7.0f), 0.5f); // lattice points
    // Both points have the same place within neighbouring cells, so equal results would mean the
    // pattern repeats every cell.
    EXPECT_NE(PerlinNoise::Noise(0.3f, 0.6f), PerlinNoise::Noise(1.3f, 0.6f));
}

TEST(PerlinNoise, DeterministicPeriodicAndSafeOnOddInputs) {
    // Pinned values: a change of permutation or formula would bend every car differently.
    const float a = PerlinNoise::Noise(0.5f, 0.25f);
    EXPECT_NEAR(a, 0.346904933f, 1e-6f);
    EXPECT_NEAR(PerlinNoise::Noise(-12.75f, 3.1f), 0.3538028f, 1e-6f);
    EXPECT_NEAR(PerlinNoise::Noise(101.3f, -7.9f), 0.262977004f, 1e-6f);
    // Shifting by multiples of 256 must give the same noise. The shifted inputs 256.5 and -511.75
    // are exact floats, so the shift itself adds no rounding.
    EXPECT_NEAR(PerlinNoise::Noise(0.5f + 256.0f, 0.25f - 512.0f), a, 1e-5f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Inputs without a lattice cell must give exactly the midpoint, so a NaN coordinate does not
    // spread into the caller's results.
    for (float v : {nan, inf, -inf})
        EXPECT_EQ(PerlinNoise::Noise(v, 1.5f), 0.5f);
    // A coordinate this large does not fit an integer cell index. Only the range is required here,
    // not a particular value.
    float huge = PerlinNoise::Noise(3e30f, -3e30f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LE(huge, 1.0f);
}

namespace crumple::test {
namespace {

// The vertex loops' single-precision noise is the same noise, lattice and gradients included.
TEST(PerlinNoise, FastFormMatchesTheReference) {
    float worst = 0.0f;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            // The grid spans both signs on both axes, where rounding toward zero and rounding down
            // pick different cells.
            float x = i * 0.731f - 70.0f, y = j * 0.377f - 40.0f;
            worst = std::max(worst, std::fabs(PerlinNoise::NoiseFast(x, y) - PerlinNoise::Noise(x, y)));
        }
    EXPECT_LT(worst, 1e-5f);
    EXPECT_FLOAT_EQ(PerlinNoise::NoiseFast(3.0f, -7.0f), 0.5f) << "lattice points";
}

} // namespace
} // namespace crumple::test
