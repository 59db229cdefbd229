#pragma once
// Frame times for --fps-report: the frames drawn after a warm-up are summed up in one line at exit,
// "frames: N, median ms: X, p95 ms: Y, fps: Z" (fps = frames per second of the measured wall time).
#include <string>
#include <vector>

namespace crumple {

class FrameTimeReport {
public:
    static constexpr double kWarmUpSeconds = 1.0; // start-up, first uploads and shader builds are not counted

    // One frame that took `frameSeconds` and ended `sinceStart` seconds after the run began.
    void Add(double frameSeconds, double sinceStart);
    int frames() const { return static_cast<int>(times_.size()); }
    double MedianMs() const { return PercentileMs(0.5); }
    double PercentileMs(double share) const; // nearest rank; 0 with no frames
    double Fps() const;
    std::string Line() const;

private:
    std::vector<double> times_;
};

} // namespace crumple
