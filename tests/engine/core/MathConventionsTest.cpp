// Reference values of the engine's math conventions (left-handed, +Y up, +Z forward; Euler order Z, X, Y;
// halves round to even). Game tuning numbers depend on every one of these.
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace crumple;

namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    Vector3 d = actual - expected;
    // The tolerance is absolute and applies to each component by itself. A NaN component fails its
    // comparison, so a NaN result is reported as a mismatch instead of slipping through.
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// Same rotation, judged by what it does to two axes (independent of the q / −q sign).
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolerance = 1e-4f) {
    // Two axes are needed: a wrong roll about forward leaves forward where it was and shows only
    // in up. With both fixed, the third axis follows. The first failing axis is returned as it is,
    // so its values reach the test's message.
    auto r = Near(a * Vector3::forward(), b * Vector3::forward(), tolerance);
    if (!r) return r;
    return Near(a * Vector3::up(), b * Vector3::up(), tolerance);
}

} // namespace

TEST(MathConventions, RotationsOfVectors) {
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 input, expected;
    };
    // The degenerate rows matter most. Opposite vectors have a zero cross product, so
    // FromToRotation gets no axis from them; two directions are tried because one fixed substitute
    // axis could be parallel to one of them. Looking along up leaves LookRotation the same gap. In
    // the slanted row {1, 1, 0} is already perpendicular to forward, so the expected up is just
    // its unit form, 1/√2 = 0.7071 in x and y.
    const Case cases[] = {
        {"yaw +90 turns forward to the right", Quaternion::Euler(0, 90, 0), {0, 0, 1}, {1, 0, 0}},
        {"pitch +90 turns forward down", Quaternion::Euler(90, 0, 0), {0, 0, 1}, {0, -1, 0}},
        {"roll +90 turns right to up", Quaternion::Euler(0, 0, 90), {1, 0, 0}, {0, 1, 0}},
        {"angle-axis about up", Quaternion::AngleAxis(90, Vector3::up()), {0, 0, 1}, {1, 0, 0}},
        {"angle-axis normalises its axis", Quaternion::AngleAxis(-90, {0, 5, 0}), {0, 0, 1}, {-1, 0, 0}},
        {"angle-axis with a zero axis is identity",
         Quaternion::AngleAxis(40, {0, 0, 0}),
         {1, 2, 3},
         {1, 2, 3}},
        {"look right", Quaternion::LookRotation({1, 0, 0}), {0, 0, 1}, {1, 0, 0}},
        {"look down, up towards +Z: forward",
         Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}),
         {0, 0, 1},
         {0, -1, 0}},
        {"look down, up towards +Z: up",
         Quaternion::LookRotation({0, -1, 0}, {0, 0, 1}),
         {0, 1, 0},
         {0, 0, 1}},
        {"look with a slanted up keeps up orthogonal",
         Quaternion::LookRotation({0, 0, 2}, {1, 1, 0}),
         {0, 1, 0},
         {0.70710678f, 0.70710678f, 0}},
        {"look along up still faces forward",
         Quaternion::LookRotation({0, 3, 0}, {0, 1, 0}),
         {0, 0, 1},
         {0, 1, 0}},
        {"look at zero is identity", Quaternion::LookRotation({0, 0, 0}), {0, 0, 1}, {0, 0, 1}},
        {"from-to", Quaternion::FromToRotation({0, 0, 1}, {1, 0, 0}), {0, 0, 1}, {1, 0, 0}},
        {"from-to unnormalised", Quaternion::FromToRotation({0, 2, 0}, {0, 0, -3}), {0, 1, 0}, {0, 0, -1}},
        {"from-to opposite", Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}), {1, 0, 0}, {-1, 0, 0}},
        {"from-to opposite along up",
         Quaternion::FromToRotation({0, 1, 0}, {0, -1, 0}),
         {0, 1, 0},
         {0, -1, 0}},
        {"from-to same", Quaternion::FromToRotation({0, 1, 0}, {0, 1, 0}), {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.name;
}

TEST(MathConventions, EulerAppliesZThenXThenY) {
    // The rightmost factor reaches the vector first: (Y * X * Z) * v = Y * (X * (Z * v)). Reading
    // the product from right to left gives roll, pitch, yaw.
    Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) *
                          Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(60, Vector3::forward());
    // The arguments stand in x, y, z order whatever the order of application: 30 about right, 45
    // about up, 60 about forward.
    Quaternion euler = Quaternion::Euler(30, 45, 60);
    EXPECT_TRUE(SameRotation(euler, composed));
    EXPECT_TRUE(euler == composed);
    // Another order really is another rotation.
    Quaternion xyz = Quaternion::AngleAxis(30, Vector3::right()) * Quaternion::AngleAxis(45, Vector3::up()) *
                     Quaternion::AngleAxis(60, Vector3::forward());
    // Forward tells the two apart, as roll leaves it alone. Pitch 30 then yaw 45 gives y = −sin 30
    // = −0.5; yaw first shortens z to 0.707, so the later pitch gives only y = −0.354.
    EXPECT_FALSE(SameRotation(euler, xyz));
    // A quaternion and its negation are the same rotation.
    EXPECT_TRUE(euler == Quaternion(-euler.x, -euler.y, -euler.z, -euler.w));
}

TEST(MathConventions, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 input, expected;
    };
    // Negative angles come back with 360 added, so −30 reads 330. For pitch 100 the reading is 180
    // − 100 = 80 with 180 added to yaw and roll; −100 becomes −80, read as 280, and yaw 10 + 180 =
    // 190. In the gimbal rows roll reads zero and yaw carries both: 30 − 20 = 10 at +90, 30 + 20 =
    // 50 at −90.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -180}, {0, 0, 180}},
        {{100, 0, 0}, {80, 180, 180}}, // pitch past vertical reads as flipped yaw and roll
        {{-100, 10, 0}, {280, 190, 180}},
        // Gimbal lock: at x = +90 yaw and roll act about the same axis (y − z); at −90 they add.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.input).eulerAngles();
        // The tolerance is in degrees, and Near does not wrap: 359.99 against an expected 0 would
        // fail.
        EXPECT_TRUE(Near(e, c.expected, 2e-2f)) << c.input.x << ", " << c.input.y << ", " << c.input.z;
        // Several triples can name one rotation, such as (90, 30, 20) and (90, 10, 0), so the
        // round trip is judged by the rotation and not by its numbers.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.input)));
    }
    // Angles just below zero must not read back as 360.
    for (float tiny : {-1e-5f, -1e-7f, -0.0f}) {
        // Floats just below 360 are about 3e-5 apart, so adding 360 to −1e-5 or −1e-7 rounds to
        // exactly 360. A plain "add 360 when negative" would therefore leave the half-open range
        // checked below.
        Vector3 e = Quaternion::Euler(tiny, tiny, tiny).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << tiny;
            EXPECT_LT(e[i], 360.0f) << tiny;
        }
    }
}

TEST(MathConventions, VectorAngles) {
    struct Case {
        const char* name;
        float actual, expected;
    };
    // The sign follows the cross product of the two vectors against the axis: forward × right =
    // (0, 1, 0), which agrees with up and gives +90, while down reverses it. The last two rows fix
    // the result for vectors too short to have a usable direction: 0, even though the tiny pair is
    // perpendicular.
    const Case cases[] = {
        {"signed: right of forward about up is +", Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vector3::up()),
         90},
        {"signed: left of forward is -", Vector3::SignedAngle({0, 0, 1}, {-1, 0, 0}, Vector3::up()), -90},
        {"signed: about down flips", Vector3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vector3::down()), -90},
        {"angle", Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45},
        {"angle ignores length", Vector3::Angle({3, 0, 0}, {0, 0, 0.5f}), 90},
        {"opposite", Vector3::Angle({0, 2, 0}, {0, -1, 0}), 180},
        {"tiny vectors read 0", Vector3::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0},
        {"a zero vector reads 0", Vector3::Angle({0, 0, 0}, {0, 1, 0}), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-3f) << c.name;
}

TEST(MathConventions, VectorMinAndMaxGiveWhatFminAndFmaxGive) {
    // Bit for bit, NaNs included, so bounds and telemetry do not move with the faster form. Only which of
    // two zeros comes back is left open (libm's choice differs between its versions; they compare equal).
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The nine values make 81 ordered pairs. 1e-40 is subnormal, so a form that flushes such
    // numbers to zero would show up.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, inf, -inf, nan, 1e-40f};
    // Patterns are compared because NaN never equals itself, which would fail even matching NaN
    // results. Zeros and NaNs are folded to one pattern each; other values keep their exact bits.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        if (f == 0.0f) return 0u;               // either zero
        return std::isnan(f) ? 0x7fc00000u : u; // any NaN is the same answer
    };
    for (float a : values)
        for (float b : values) {
            SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
            // x and y carry the pair in opposite orders, since a plain comparison treats NaN
            // differently on each side: `a < b ? a : b` with a = 1 and b = NaN yields NaN, where
            // fmin yields 1.
            const Vector3 lo = Vector3::Min({a, b, a}, {b, a, a}), hi = Vector3::Max({a, b, a}, {b, a, a});
            EXPECT_EQ(bits(lo.x), bits(std::fmin(a, b)));
            EXPECT_EQ(bits(lo.y), bits(std::fmin(b, a)));
            EXPECT_EQ(bits(hi.x), bits(std::fmax(a, b)));
            EXPECT_EQ(bits(hi.y), bits(std::fmax(b, a)));
        }
}

TEST(MathConventions, Scalars) {
    struct Case {
        const char* name;
        float actual, expected;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 where std::round would give 3. MoveTowards
    // from 9 has only 1 left to go, less than its step of 3, and stops on 10 without overshooting.
    // DeltaAngle(350, 10) starts from −340 and wraps to +20. InverseLerp is (5 − 2) / (6 − 2) =
    // 0.75.
    const Case cases[] = {
        {"Round 2.5", Mathf::Round(2.5f), 2},
        {"Round 3.5", Mathf::Round(3.5f), 4},
        {"Round -2.5", Mathf::Round(-2.5f), -2},
        {"Round 0.5", Mathf::Round(0.5f), 0},
        {"Round 2.6", Mathf::Round(2.6f), 3},
        {"RoundToInt 3.5", static_cast<float>(Mathf::RoundToInt(3.5f)), 4},
        {"RoundToInt 2.5", static_cast<float>(Mathf::RoundToInt(2.5f)), 2},
        {"RoundToInt -3.5", static_cast<float>(Mathf::RoundToInt(-3.5f)), -4},
        {"Lerp clamps above", Mathf::Lerp(0, 10, 1.5f), 10},
        {"Lerp clamps below", Mathf::Lerp(0, 10, -1), 0},
        {"LerpUnclamped", Mathf::LerpUnclamped(0, 10, 1.5f), 15},
        {"Clamp01", Mathf::Clamp01(-0.5f), 0},
        {"MoveTowards steps", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards arrives", Mathf::MoveTowards(9, 10, 3), 10},
        {"MoveTowards down", Mathf::MoveTowards(5, -5, 2), 3},
        {"Repeat negative", Mathf::Repeat(-1, 360), 359},
        {"Repeat above", Mathf::Repeat(370, 360), 10},
        {"DeltaAngle across 0", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", Mathf::DeltaAngle(10, 350), -20},
        {"InverseLerp", Mathf::InverseLerp(2, 6, 5), 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    struct Approx {
        float a, b;
        bool expected;
    };
    // The margin grows with the operands: 0.5 apart passes at 1e6 but 1e-5 apart fails at 1.
    // Around zero it shrinks to a tiny absolute amount, which lets 1e-45 through and stops 1e-40.
    const Approx approx[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false}, {0.0f, 0.0f, true},
        {0.0f, 1e-45f, true},       {0.0f, 1e-40f, false},   {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {-3.0f, 3.0f, false},
    };
    for (const Approx& c : approx)
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
}

TEST(MathConventions, QuaternionInterpolation) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
    struct Case {
        const char* name;
        Quaternion actual, expected;
    };
    // Lerp is checked at the midpoint because there, by symmetry, a straight blend meets the arc.
    // At a quarter it would give about 21.6° instead of Slerp's 0.25 · 90 = 22.5°.
    const Case cases[] = {
        {"Lerp halfway", Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::up())},
        {"Lerp clamps above", Quaternion::Lerp(a, b, 2.0f), b},
        {"Lerp clamps below", Quaternion::Lerp(a, b, -1.0f), a},
        {"Slerp quarter", Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::up())},
        {"Slerp clamps", Quaternion::Slerp(a, b, 3.0f), b},
        {"SlerpUnclamped extrapolates", Quaternion::SlerpUnclamped(a, b, 2.0f),
         Quaternion::AngleAxis(180, Vector3::up())},
        // 270° one way is 90° the other: interpolation takes the short way round.
        {"Slerp takes the short way", Quaternion::Slerp(a, Quaternion::AngleAxis(270, Vector3::up()), 0.5f),
         Quaternion::AngleAxis(-45, Vector3::up())},
        {"Lerp takes the short way", Quaternion::Lerp(a, Quaternion::AngleAxis(270, Vector3::up()), 0.5f),
         Quaternion::AngleAxis(-45, Vector3::up())},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRotation(c.actual, c.expected)) << c.name;
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // The clamped Lerp gives b at t = 2, so any other rotation shows that this form goes past the
    // end. Its exact result is left open.
    EXPECT_FALSE(SameRotation(Quaternion::LerpUnclamped(a, b, 2.0f), b));
}

TEST(MathConventions, MatrixTrsAndInverse) {
    // The scale differs on each axis and the rotation is oblique, so swapping the two steps would
    // change the results.
    Vector3 t{1, 2, 3}, s{2, 0.5f, 4};
    Quaternion r = Quaternion::Euler(10, 70, -20);
    Matrix4x4 m = Matrix4x4::TRS(t, r, s);
    Matrix4x4 inv = m.inverse();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, -2, 0.5f}, Vector3{-3, 4, 7}}) {
        Vector3 expected = t + r * Vector3::Scale(s, p); // scale, then rotate, then translate
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f));
        // The bottom row of a TRS matrix is 0, 0, 0, 1, so the full point transform divides by 1
        // and must agree with the 3x4 form.
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
        EXPECT_TRUE(Near(inv.MultiplyPoint3x4(expected), p, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(s, p), 1e-4f)); // no translation
    }
    EXPECT_TRUE(Near(m.GetPosition(), t));
    Matrix4x4 product = m * inv;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(product(row, col), row == col ? 1.0f : 0.0f, 1e-5f);
    // A singular matrix has no inverse: zero, not NaN.
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1}).inverse();
    // A zero y scale makes the determinant zero. Each stored entry must be 0, the bottom-right one
    // included, so falling back to identity would fail too.
    for (float v : flat.m)
        EXPECT_EQ(v, 0.0f);
}

TEST(MathConventions, BoundsEncapsulateAndColorLerp) {
    // The arguments are centre and full size, not corners: this box runs from −1 to 1 on each
    // axis.
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    // Centre y −5 with size 1 spans −5.5 to −4.5, so only the lower y limit moves.
    b.Encapsulate(Bounds({0, -5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Near(b.min(), {-1, -5.5f, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    b.Encapsulate(Vector3{0, 0, 0}); // a point inside changes nothing
    // Size is max minus min: 3 − (−1) = 4, 1 − (−5.5) = 6.5, 1 − (−1) = 2.
    EXPECT_TRUE(Near(b.size(), {4, 6.5f, 2}));

    struct Case {
        Color from, to;
        float t;
        Color expected;
    };
    // Alpha is blended like the other channels: clear to white at 0.5 gives alpha 0.5. t is held
    // to 0..1, so 2 gives the end colour and −1 the start.
    const Case cases[] = {
        {Color::black(), Color::white(), 0.25f, {0.25f, 0.25f, 0.25f, 1}},
        {Color::clear(), Color::white(), 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {Color::red(), Color::blue(), 2.0f, Color::blue()},
        {Color::red(), Color::blue(), -1.0f, Color::red()},
    };
    for (const Case& c : cases) {
        Color got = Color::Lerp(c.from, c.to, c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
    }
}
