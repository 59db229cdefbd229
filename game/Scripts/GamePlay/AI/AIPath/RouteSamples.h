#pragma once
// A route sampled every metre, for finding quickly where along it a point lies (race standings, the goal
// arrow). The samples are taken once; a route that changes afterwards is not followed. Their number is
// bounded, not the length: a longer route is sampled more sparsely.
#include "engine/core/Vector3.h"
#include <vector>

namespace crumple {

class AIPath;

class RouteSamples {
public:
    static constexpr float Step = 1.0f; // m between samples, up to MaxSamples of them
    static constexpr int MaxSamples = 100000;

    RouteSamples() = default;
    explicit RouteSamples(AIPath& route);

    bool empty() const { return points_.empty(); }
    float length() const { return length_; }
    bool looped() const { return looped_; }
    int count() const { return static_cast<int>(points_.size()); }
    float step() const { return step_; }

    // The distance along the route (0 .. length) of the sample nearest `position` among those between
    // `from` and `to` m (wrapped round a circuit); `sqrDistance` is how far off the route it is, squared.
    float Nearest(Vector3 position, float from, float to, float& sqrDistance) const;
    float Nearest(Vector3 position) const;
    // Where along the route a moving point is now, given where it was (`last` < 0: not known): searched
    // within FollowWindow of `last`, over the whole route when it is not found there (put elsewhere).
    float Follow(Vector3 position, float last) const;
    static constexpr float FollowWindow = 40.0f; // m either way
    static constexpr float OffRoute = 15.0f;     // m from the route: not found there

    // The sample at `distance` m (wrapped round a circuit, held at the ends of an open route).
    Vector3 At(float distance) const;
    // m from `from` forward to `to`: round the circuit, or 0 when `to` lies behind on an open route.
    float Ahead(float from, float to) const;

private:
    int Wrap(int k) const;

    std::vector<Vector3> points_;
    float length_ = 0.0f;
    float step_ = Step;
    bool looped_ = false;
};

} // namespace crumple
