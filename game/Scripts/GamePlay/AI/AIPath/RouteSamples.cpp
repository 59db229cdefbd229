/*
 * Turns a route into evenly spaced points once, in the constructor, and answers later queries from
 * those points alone. Sample k stands for k * step_ metres, so a nearest distance is a multiple of
 * the step. Follow searches near the last known place first and falls back to the whole route.
 */
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"
#include "engine/core/Mathf.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include <algorithm>
#include <cmath>

namespace crumple {

RouteSamples::RouteSamples(AIPath& route) {
    if (route.PointsCount() < 2) return;
    length_ = route.Length();
    looped_ = route.LoopedPath;
    if (!std::isfinite(length_) || length_ < 0.0f) return;
    // By index, not by adding up steps: a float sum stops growing past 16 million and never ends.
    step_ = std::max(Step, length_ / static_cast<float>(MaxSamples - 1));
    // A 250 m route gets step 1 and 251 samples, 0 to 250; a zero-length one gets a single sample.
    const int count = std::min(MaxSamples, static_cast<int>(std::floor(length_ / step_)) + 1);
    points_.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        points_.push_back(route.GetRoutePoint(static_cast<float>(k) * step_).Position);
}

int RouteSamples::Wrap(int k) const {
    const int count = static_cast<int>(points_.size());
    // % keeps the sign of k, so count is added before the second one: with 251 samples, k = -1
    // gives 250.
    if (looped_) return ((k % count) + count) % count;
    return std::clamp(k, 0, count - 1);
}

float RouteSamples::Nearest(Vector3 position, float from, float to, float& sqrDistance) const {
    sqrDistance = Mathf::Infinity;
    if (points_.empty()) return 0.0f;
    const int count = static_cast<int>(points_.size());
    // Clamped while still a float, because converting a value outside the range of int is
    // undefined.
    int first = static_cast<int>(std::clamp(std::floor(from / step_), -2.0f * count, 2.0f * count));
    int last = static_cast<int>(std::clamp(std::ceil(to / step_), -2.0f * count, 2.0f * count));
    if (!looped_) {
        first = std::max(first, 0);
        last = std::min(last, count - 1);
    }
    last = std::min(last, first + count - 1); // once round a circuit is enough
    float best = 0.0f;
    for (int k = first; k <= last; ++k) {
        const int i = Wrap(k);
        const float sqr = (points_[static_cast<size_t>(i)] - position).sqrMagnitude();
        if (sqr < sqrDistance) {
            sqrDistance = sqr;
            best = static_cast<float>(i) * step_;
        }
    }
    return best;
}

float RouteSamples::Nearest(Vector3 position) const {
    float sqr = 0.0f;
    return Nearest(position, 0.0f, length_, sqr);
}

float RouteSamples::Follow(Vector3 position, float last) const {
    float sqr = Mathf::Infinity;
    float along = last >= 0.0f ? Nearest(position, last - FollowWindow, last + FollowWindow, sqr) : 0.0f;
    // An unknown last place leaves sqr infinite, which also leads to the full search.
    return sqr > OffRoute * OffRoute ? Nearest(position) : along;
}

Vector3 RouteSamples::At(float distance) const {
    if (points_.empty()) return Vector3::zero();
    const float k = std::clamp(std::round(distance / step_), -2.0f * count(), 2.0f * count());
    return points_[static_cast<size_t>(Wrap(static_cast<int>(k)))];
}

float RouteSamples::Ahead(float from, float to) const {
    float ahead = to - from;
    // On a 1000 m circuit, from 950 to 20 is -930, and floor(-0.93) = -1 adds one lap: 70 m.
    if (looped_ && length_ > 0.0f) ahead -= length_ * std::floor(ahead / length_);
    return std::max(0.0f, ahead);
}

} // namespace crumple
