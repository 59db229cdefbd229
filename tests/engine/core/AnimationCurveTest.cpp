#include "engine/core/AnimationCurve.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace crumple;

namespace {

struct Sample {
    float time;
    float expected;
};

// The damage controller's default repair curve: sinks slightly first, springs back past 1, settles at 1.
AnimationCurve RepairCurve(WeightedMode mode) {
    return AnimationCurve{Keyframe(0.0f, 0.0f, -0.8f, -0.8f, 0.0f, 0.8f, mode),
                          Keyframe(1.0f, 1.0f, -1.4f, -1.4f, 0.7f, -0.1f, mode)};
}

} // namespace

TEST(AnimationCurve, EmptyReadsZeroAndOneKeyReadsItsValue) {
    AnimationCurve empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(empty.Evaluate(5.0f), 0.0f);

    AnimationCurve single{Keyframe(2.0f, 7.5f, 3.0f, -3.0f)};
    for (float t : {-100.0f, 2.0f, 2.5f, 1e9f})
        EXPECT_EQ(single.Evaluate(t), 7.5f) << t;
}

// Hand-computed Hermite values: segment (1, 2) → (3, 0) with out tangent 3 and in tangent −1, so
// dt = 2 scales the tangents. At s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = −0.125
// → 0.5·2 + 0.125·2·3 + 0 + (−0.125)·2·(−1) = 2.0. The unused tangents are set wildly to catch mix-ups.
TEST(AnimationCurve, HermiteSegmentMatchesHandComputedValues) {
    AnimationCurve curve{Keyframe(1.0f, 2.0f, 100.0f, 3.0f), Keyframe(3.0f, 0.0f, -1.0f, -100.0f)};
    // s = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = −0.046875
    //   → 1.6875 + 0.84375 + 0 + 0.09375 = 2.625
    // s = 0.75: h00 = 0.15625, h10 = 0.046875, h01 = 0.84375, h11 = −0.140625
    //   → 0.3125 + 0.28125 + 0 + 0.28125 = 0.875
    const Sample samples[] = {{0.0f, 2.0f},   {1.0f, 2.0f}, {1.5f, 2.625f}, {2.0f, 2.0f},
                              {2.5f, 0.875f}, {3.0f, 0.0f}, {10.0f, 0.0f}};
    for (const Sample& s : samples)
        EXPECT_NEAR(curve.Evaluate(s.time), s.expected, 1e-5f) << "t=" << s.time;
}

TEST(AnimationCurve, PicksTheRightSegmentAmongSeveral) {
    AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 10.0f);
    curve.AddKey(Keyframe(3.0f, 10.0f));
    curve.AddKey(Keyframe(2.0f, 10.0f)); // inserted between, keys stay in time order
    ASSERT_EQ(curve.length(), 4);
    EXPECT_EQ(curve[2].time, 2.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(2.5f), 10.0f, 1e-5f); // flat segment
    EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);          // exactly on an inner key
}

TEST(AnimationCurve, AddKeyRefusesADuplicateTime) {
    AnimationCurve curve{Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f)};
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 5.0f)), -1);
    EXPECT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
    // The (time, value) form follows the chord of its neighbours: the line stays a line.
    AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_EQ(line.AddKey(1.0f, 2.0f), 1);
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(1.5f), 3.0f, 1e-5f);
}

TEST(AnimationCurve, MoveKeyReordersOrRefusesAndRemoveKeyIgnoresBadIndex) {
    AnimationCurve curve{Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f), Keyframe(2.0f, 2.0f)};
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3.0f, 5.0f)), 2);
    EXPECT_EQ(curve[2].value, 5.0f);
    AnimationCurve before = curve;
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2.0f, 9.0f)), -1); // would collide with the key at 2
    EXPECT_EQ(curve, before);
    EXPECT_EQ(curve.MoveKey(7, Keyframe(9.0f, 9.0f)), -1);
    curve.RemoveKey(-1);
    curve.RemoveKey(3);
    EXPECT_EQ(curve, before);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 2);
}

TEST(AnimationCurve, ConstructorSortsKeysAndCopiesAreIndependent) {
    AnimationCurve curve{Keyframe(1.0f, 1.0f), Keyframe(0.0f, 0.0f)};
    EXPECT_EQ(curve[0].time, 0.0f);
    AnimationCurve copy = curve;
    copy.AddKey(Keyframe(0.5f, 100.0f));
    EXPECT_EQ(curve.length(), 2);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5f); // zero tangents: symmetric ease
    EXPECT_EQ(copy.Evaluate(0.5f), 100.0f);
}

TEST(AnimationCurve, NonFiniteTimeOrTangentDoesNotEscape) {
    AnimationCurve curve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(curve.Evaluate(-std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), 2.0f);
    // An infinite tangent makes a step that holds the left value up to the next key.
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step{Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(1.0f, 3.0f, inf, 0.0f)};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurve, AuthoringHelpers) {
    AnimationCurve linear = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 1.0f);
    AnimationCurve constant = AnimationCurve::Constant(0.0f, 5.0f, 0.4f);
    EXPECT_NEAR(linear.Evaluate(1.5f), 12.5f, 1e-4f);
    EXPECT_NEAR(linear.Evaluate(2.0f), 15.0f, 1e-4f);
    EXPECT_EQ(linear.Evaluate(0.0f), 10.0f);
    // Ease: smoothstep 3s² − 2s³ over the range; s = 0.25 → 0.15625.
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.15625f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(1.0f), 0.5f, 1e-6f);
    for (float t : {-1.0f, 0.0f, 2.5f, 5.0f, 9.0f})
        EXPECT_EQ(constant.Evaluate(t), 0.4f) << t;
}

// With both handles weighted 0.5, the time of the Bézier is 1.5u − 1.5u² + u³, which is 0.5 at u = 0.5;
// the value there is (y0 + 3y1 + 3y2 + y3) / 8 with y1 = 0 + 0.5·1·2 = 1 and y2 = 1 − 0.5·1·0 = 1,
// so 7/8 — where the unweighted Hermite of the same keys gives 0.75.
TEST(AnimationCurve, WeightedSegmentMatchesHandComputedBezier) {
    AnimationCurve weighted{Keyframe(0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.5f, WeightedMode::Out),
                            Keyframe(1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, WeightedMode::In)};
    AnimationCurve plain{Keyframe(0.0f, 0.0f, 0.0f, 2.0f), Keyframe(1.0f, 1.0f, 0.0f, 0.0f)};
    EXPECT_NEAR(weighted.Evaluate(0.5f), 0.875f, 1e-6f);
    EXPECT_NEAR(plain.Evaluate(0.5f), 0.75f, 1e-6f);
}

// Weights of 1/3 put the Bézier handles exactly where the Hermite tangents put them.
TEST(AnimationCurve, ThirdWeightsReproduceTheHermite) {
    AnimationCurve plain{Keyframe(0.0f, 1.0f, 0.0f, 4.0f), Keyframe(2.0f, -1.0f, 1.5f, 0.0f)};
    AnimationCurve weighted = plain;
    weighted.SetKeys({Keyframe(0.0f, 1.0f, 0.0f, 4.0f, 1.0f / 3, 1.0f / 3, WeightedMode::Both),
                      Keyframe(2.0f, -1.0f, 1.5f, 0.0f, 1.0f / 3, 1.0f / 3, WeightedMode::Both)});
    for (float t = 0.0f; t <= 2.0f; t += 0.125f)
        EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 1e-5f) << t;
}

// The time → parameter solve, checked against the forward map: for sampled parameters u the test
// computes the Bézier point (x(u), y(u)) directly and the curve must return y(u) at time x(u). The weight
// pairs include the hard cases: 0 (flat start), 1 and 1 (inflection with zero slope mid-segment), and
// out-of-range weights that are held to 0..1.
TEST(AnimationCurve, WeightedSolveLandsOnTheBezier) {
    struct Case {
        float w0, w1;
    };
    const Case cases[] = {{0.5f, 0.5f}, {0.9f, 0.1f}, {0.0f, 0.0f},
                          {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.05f}};
    const float t0 = 2.0f, t1 = 6.0f, v0 = 1.0f, v1 = 3.0f, m0 = -2.0f, m1 = 5.0f;
    for (const Case& c : cases) {
        AnimationCurve curve{Keyframe(t0, v0, 0.0f, m0, 0.0f, c.w0, WeightedMode::Both),
                             Keyframe(t1, v1, m1, 0.0f, c.w1, 0.0f, WeightedMode::Both)};
        double dt = t1 - t0;
        double x1 = t0 + c.w0 * dt, x2 = t1 - c.w1 * dt;
        double y1 = v0 + c.w0 * dt * m0, y2 = v1 - c.w1 * dt * m1;
        for (int i = 1; i < 40; ++i) {
            double u = i / 40.0, iu = 1.0 - u;
            double x = iu * iu * iu * t0 + 3 * iu * iu * u * x1 + 3 * iu * u * u * x2 + u * u * u * t1;
            double y = iu * iu * iu * v0 + 3 * iu * iu * u * y1 + 3 * iu * u * u * y2 + u * u * u * v1;
            EXPECT_NEAR(curve.Evaluate(static_cast<float>(x)), y, 2e-3)
                << "w0=" << c.w0 << " w1=" << c.w1 << " u=" << u;
        }
    }
    // A weight above 1 reads as 1, a negative one as 0.
    AnimationCurve wild{Keyframe(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 4.0f, WeightedMode::Both),
                        Keyframe(1.0f, 1.0f, 3.0f, 0.0f, -2.0f, 0.0f, WeightedMode::Both)};
    AnimationCurve held{Keyframe(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, WeightedMode::Both),
                        Keyframe(1.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f, WeightedMode::Both)};
    for (float t = 0.0f; t <= 1.0f; t += 0.1f)
        EXPECT_FLOAT_EQ(wild.Evaluate(t), held.Evaluate(t)) << t;
}

// The repair animation drives vertices from their bent positions (0) to their shape (1) without clamping:
// it must first push them slightly further in, then past the shape, and end on it exactly.
TEST(AnimationCurve, DefaultRepairCurveDipsOvershootsAndEndsAtOne) {
    for (WeightedMode mode : {WeightedMode::None, WeightedMode::Both}) {
        SCOPED_TRACE(static_cast<int>(mode));
        AnimationCurve curve = RepairCurve(mode);
        EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
        EXPECT_LT(curve.Evaluate(0.05f), 0.0f);
        EXPECT_GT(curve.Evaluate(0.95f), 1.0f);
        EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
        EXPECT_EQ(curve.Evaluate(1.3f), 1.0f); // the animation's last step may pass t = 1
    }
    // Unweighted values by hand: h10·(−0.8) + h01 + h11·(−1.4).
    AnimationCurve plain = RepairCurve(WeightedMode::None);
    EXPECT_NEAR(plain.Evaluate(0.1f), -0.0242f, 1e-5f);
    EXPECT_NEAR(plain.Evaluate(0.5f), 0.575f, 1e-5f);
    EXPECT_NEAR(plain.Evaluate(0.9f), 1.0782f, 1e-5f);
}
