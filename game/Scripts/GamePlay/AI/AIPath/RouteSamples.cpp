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
    for (float d = 0.0f; d <= length_; d += Step)
        points_.push_back(route.GetRoutePoint(d).Position);
}

int RouteSamples::Wrap(int k) const {
    const int count = static_cast<int>(points_.size());
    if (looped_) return ((k % count) + count) % count;
    return std::clamp(k, 0, count - 1);
}

float RouteSamples::Nearest(Vector3 position, float from, float to, float& sqrDistance) const {
    sqrDistance = Mathf::Infinity;
    if (points_.empty()) return 0.0f;
    const int count = static_cast<int>(points_.size());
    int first = static_cast<int>(std::floor(from / Step));
    int last = static_cast<int>(std::ceil(to / Step));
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
            best = static_cast<float>(i) * Step;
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
    return sqr > OffRoute * OffRoute ? Nearest(position) : along;
}

Vector3 RouteSamples::At(float distance) const {
    if (points_.empty()) return Vector3::zero();
    return points_[static_cast<size_t>(Wrap(static_cast<int>(std::lround(distance / Step))))];
}

float RouteSamples::Ahead(float from, float to) const {
    float ahead = to - from;
    if (looped_ && length_ > 0.0f) ahead -= length_ * std::floor(ahead / length_);
    return std::max(0.0f, ahead);
}

} // namespace crumple
