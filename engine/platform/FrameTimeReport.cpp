/*
 * Keeps the length of each accepted frame and works out percentiles and the frame rate from the
 * whole list when they are asked for.
 */
#include "engine/platform/FrameTimeReport.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace crumple {

void FrameTimeReport::Add(double frameSeconds, double sinceStart) {
    if (sinceStart < kWarmUpSeconds || !std::isfinite(frameSeconds) || frameSeconds < 0.0) return;
    times_.push_back(frameSeconds);
}

double FrameTimeReport::PercentileMs(double share) const {
    if (times_.empty()) return 0.0;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // With 10 frames and a share of 0.95 the rank is ceil(9.5) = 10, the slowest frame. A share of
    // 0 gives rank 0, which the clamp below lifts to 1 so the index cannot wrap.
    auto rank =
        static_cast<size_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1] * 1000.0;
}

double FrameTimeReport::Fps() const {
    // Frames over total time, not a mean of per-frame rates: 10 ms and 30 ms give 2 / 0.04 = 50.
    double total = std::accumulate(times_.begin(), times_.end(), 0.0);
    return total > 0.0 ? static_cast<double>(times_.size()) / total : 0.0;
}

std::string FrameTimeReport::Line() const {
    char text[160];
    std::snprintf(text, sizeof text, "frames: %d, median ms: %.2f, p95 ms: %.2f, fps: %.1f", frames(),
                  MedianMs(), PercentileMs(0.95), Fps());
    return text;
}

} // namespace crumple
