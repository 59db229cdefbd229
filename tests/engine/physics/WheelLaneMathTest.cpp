/*
 * Checks the wheel code's approximate arctangent and its four-lane helpers against the standard
 * library and hand-worked tables. The arctangent is swept over ranges of growing size, then the
 * ratio form and the selects are checked lane by lane with different inputs, so a mixed-up lane
 * shows.
 */
#include "engine/physics/WheelLaneMath.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

using namespace crumple::lanes;

// The slip angle's atan: close to the library's everywhere, odd, and monotonic (a slip angle that went
// backwards as the slide grew would make the tyre force jitter).
TEST(WheelLaneMath, AtanStaysCloseToTheLibraryAndMonotonic) {
    struct Range {
        float from, to;
        int samples;
    } ranges[] = {{0.0f, 1e-3f, 1000}, {0.0f, 1.0f, 20000}, {1.0f, 10.0f, 20000}, {10.0f, 1e4f, 20000}};
    // The ranges are sampled separately, so the small slips get a fine grid of their own. Starting
    // at -1 lets the first sample, 0, pass the rising check.
    for (const Range& r : ranges) {
        float previous = -1.0f, worst = 0.0f;
        for (int i = 0; i <= r.samples; ++i) {
            float x = r.from + (r.to - r.from) * static_cast<float>(i) / static_cast<float>(r.samples);
            float a = AtanApprox(x);
            worst = std::max(worst, std::fabs(a - std::atan(x)));
            EXPECT_GE(a, previous) << "at " << x;
            EXPECT_EQ(AtanApprox(-x), -a) << "at " << x;
            previous = a;
        }
        EXPECT_LT(worst, 2e-5f) << "over " << r.from << " .. " << r.to;
    }
    EXPECT_EQ(AtanApprox(0.0f), 0.0f);
    EXPECT_NEAR(AtanApprox(1e30f), 1.5707963f, 1e-6f);
}

TEST(WheelLaneMath, AtanRatioTakesEachLaneOnItsOwn) {
    // Only y changes sign and x stays positive, so atan2 equals the arctangent of the ratio.
    F4 y{0.0f, -3.0f, 0.5f, 40.0f}, x{1.0f, 2.0f, 1.5f, 0.25f};
    F4 a = AtanRatio(y, x);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(a[j], std::atan2(y[j], x[j]), 2e-5f) << "lane " << j;
}

TEST(WheelLaneMath, SelectsAndSqrt) {
    F4 a{-2.0f, 0.0f, 3.0f, -0.0f}, b{1.0f, -1.0f, 3.5f, 0.5f};
    F4 mx = Max(a, b), mn = Min(a, b), s = Sqrt(Abs(a)), sign = SignOf(a);
    const float expectMax[] = {1.0f, 0.0f, 3.5f, 0.5f}, expectMin[] = {-2.0f, -1.0f, 3.0f, -0.0f};
    // Negative zero counts as negative, so SignOf goes by the sign bit and not by a comparison
    // with zero.
    const float expectSign[] = {-1.0f, 1.0f, 1.0f, -1.0f};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(mx[j], expectMax[j]) << "lane " << j;
        EXPECT_EQ(mn[j], expectMin[j]) << "lane " << j;
        EXPECT_FLOAT_EQ(s[j], std::sqrt(std::fabs(a[j]))) << "lane " << j;
        EXPECT_EQ(sign[j], expectSign[j]) << "lane " << j;
    }
    EXPECT_TRUE(All(a == a));
    // Lane 1 alone has a > b (0 against -1), so this also tells All from a test for any lane.
    EXPECT_FALSE(All(a > b));
}

} // namespace
} // namespace crumple::test
