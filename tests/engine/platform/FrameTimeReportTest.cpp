/*
 * Feeds a report frame durations in seconds, each with a running time, and checks the count,
 * median, percentiles and rate it gives back.
 */
#include "engine/platform/FrameTimeReport.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(FrameTimeReport, SkipsTheWarmUpAndSumsUpTheRest) {
    FrameTimeReport report;
    report.Add(0.5, 0.5); // start-up frames: not counted
    report.Add(0.4, 0.9);
    for (int i = 0; i < 19; ++i)
        report.Add(0.010, 1.0 + i * 0.01);
    report.Add(0.030, 1.3); // one slow frame out of twenty
    EXPECT_EQ(report.frames(), 20);
    EXPECT_NEAR(report.MedianMs(), 10.0, 1e-9);
    EXPECT_NEAR(report.PercentileMs(0.95), 10.0, 1e-9) << "the 19th of 20 sorted frames";
    EXPECT_NEAR(report.PercentileMs(1.0), 30.0, 1e-9);
    // The rate is frames over summed time: 19 × 0.010 + 0.030 = 0.22 s.
    EXPECT_NEAR(report.Fps(), 20.0 / 0.22, 1e-6);
    EXPECT_EQ(report.Line(), "frames: 20, median ms: 10.00, p95 ms: 10.00, fps: 90.9");
}

TEST(FrameTimeReport, NoFramesAndBadTimes) {
    FrameTimeReport report;
    // A time of 2.0 is past the warm-up, so only the duration can rule these frames out.
    report.Add(-1.0, 2.0);
    report.Add(std::numeric_limits<double>::quiet_NaN(), 2.0);
    EXPECT_EQ(report.Line(), "frames: 0, median ms: 0.00, p95 ms: 0.00, fps: 0.0");
}

} // namespace
} // namespace crumple::test
