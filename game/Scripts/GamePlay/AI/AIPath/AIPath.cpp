/*
 * Turns a list of waypoints into a curve that can be sampled by distance. Awake adds the route to
 * the shared list and builds a table of cumulative distances. A query then normalizes its
 * distance, finds the segment in that table by binary search, and blends the waypoint data and the
 * four points around it. Queries write their working values to members, so a route holds the state
 * of its latest sample only.
 */
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "engine/core/Mathf.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// A function-local static is built on first use, so the slot does not depend on initialization
// order between translation units.
Ref<AIPath>& FirstPathSlot() {
    static Ref<AIPath> first;
    return first;
}
} // namespace

CRUMPLE_REGISTER_COMPONENT(AIPath)

void AIPath::Fields(FieldSet<AIPath>& f) {
    f.Add("LoopedPath", &AIPath::LoopedPath);
    f.Add("MaxSpeedLimit", &AIPath::MaxSpeedLimit);
    f.Add("AIConfigAsset", &AIPath::AIConfigAsset);
    f.Add("Waypoints", &AIPath::Waypoints);
}

std::vector<Ref<AIPath>>& AIPath::AIPaths() {
    static std::vector<Ref<AIPath>> paths;
    return paths;
}

AIPath* AIPath::FirstPath() {
    return FirstPathSlot().get();
}

void AIPath::SetFirstPath(AIPath* path) {
    FirstPathSlot() = path;
}

Transform* AIPath::GetLastPoint() const {
    return Waypoints.empty() ? nullptr : Waypoints.back().Point.get();
}

void AIPath::Awake() {
    auto& paths = AIPaths();
    // Dead references must go before the empty test: a route that wakes after all earlier ones
    // were destroyed then becomes the default.
    std::erase_if(paths, [](const Ref<AIPath>& p) { return !p; });
    if (paths.empty()) SetFirstPath(this);
    paths.emplace_back(this);
    if (Waypoints.size() > 1) CachePositionsAndDistances();
    _PointsCount = static_cast<int>(Waypoints.size());
    for (WaypointData& w : Waypoints)
        w.SpeedLimit = Mathf::Clamp(w.SpeedLimit, 0.0f, MaxSpeedLimit);
}

void AIPath::CachePositionsAndDistances() {
    _Points.clear();
    _Distances.clear();
    float s = 0.0f;
    const std::size_t n = Waypoints.size();
    for (std::size_t k = 0; k < n; ++k) {
        _Points.push_back(Waypoints[k].position());
        _Distances.push_back(s);
        // The modulo makes the last pass add the closing leg back to waypoint 0, a sum that only a
        // looped route stores. Legs of 10 and 20 with a closing leg of 15 give 0, 10, 30 when open
        // and 0, 10, 30, 45 when looped.
        s += Vector3::Distance(Waypoints[k].position(), Waypoints[(k + 1) % n].position());
    }
    // A looped route ends where it began; an open one stops at its last waypoint.
    if (LoopedPath && n > 0) {
        _Distances.push_back(s);
        _Points.push_back(Waypoints[0].position());
    }
    _Length = _Distances.empty() ? 0.0f : _Distances.back();
}

float AIPath::NormalizeDistance(float dist) const {
    if (!LoopedPath) return std::min(dist, _Length);
    if (_Length <= 0.0f) return 0.0f;
    // Floor wraps both ways: on a length of 45, a distance of 50 becomes 5 and -5 becomes 40. The
    // clamp below absorbs rounding at the ends.
    float d = dist - _Length * std::floor(dist / _Length);
    return Mathf::Clamp(d, 0.0f, _Length);
}

Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                 float& speedLimit) {
    const float d = NormalizeDistance(dist);
    const int distances = static_cast<int>(_Distances.size());
    const int n = _PointsCount;
    auto upper = std::upper_bound(_Distances.begin(), _Distances.end(), d);
    const int i = static_cast<int>(upper - _Distances.begin());

    P1n = (n + i - 1) % n;
    P2n = i % n;
    const float a = _Distances[P1n];
    // Wraps by the table size, not the waypoint count, because a looped table has one more entry
    // for the closing point.
    const float b = _Distances[i % distances];
    // At the exact end of a looped route both lookups land on entry 0, so a equals b and the test
    // avoids dividing zero by zero.
    I = a == b ? 0.0f : Mathf::Clamp((d - a) / (b - a), 0.0f, 1.0f);

    const WaypointData& w1 = Waypoints[P1n];
    const WaypointData& w2 = Waypoints[P2n];
    overtakeZoneLeft = Mathf::LerpUnclamped(w1.OvertakeZoneLeft, w2.OvertakeZoneLeft, I);
    overtakeZoneRight = Mathf::LerpUnclamped(w1.OvertakeZoneRight, w2.OvertakeZoneRight, I);
    speedLimit = Mathf::LerpUnclamped(w1.SpeedLimit, w2.SpeedLimit, I);

    if (LoopedPath) {
        P0n = (n + i - 2) % n;
        P3n = (i + 1) % n;
    } else {
        // The first segments reuse waypoint 0 as their outer point, the last one reuses the last point.
        P0n = (n + std::max(i, 2) - 2) % n;
        P3n = std::min(i + 1, static_cast<int>(_Points.size()) - 1);
    }
    P0 = _Points[P0n];
    P1 = _Points[P1n];
    P2 = _Points[P2n];
    P3 = _Points[P3n];
    return CatmullRom(P0, P1, P2, P3, I);
}

// The curve passes through the inner points: i = 0 gives p1 and i = 1 gives p2, while p0 and p3
// only shape the tangents.
Vector3 AIPath::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float i) {
    const float i2 = i * i;
    const float i3 = i2 * i;
    return (p1 * 2.0f + (p2 - p0) * i + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * i2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * i3) *
           0.5f;
}

RoutePoint AIPath::GetRoutePoint(float dist) {
    RoutePoint point;
    point.Position =
        GetRoutePosition(dist, point.OvertakeZoneLeft, point.OvertakeZoneRight, point.SpeedLimit);
    float left, right, limit;
    // This second sample overwrites the scratch members, so afterwards they describe the probe
    // point, not the returned position.
    Vector3 ahead = GetRoutePosition(dist + DirectionProbe, left, right, limit);
    Vector3 delta = ahead - point.Position;
    float length = delta.magnitude();
    point.Direction = length > MinDirectionLength ? delta / length : Vector3::zero();
    return point;
}

} // namespace crumple
