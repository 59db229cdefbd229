#pragma once
// An authored route of waypoints that route-following AI drivers query by distance travelled: a uniform
// Catmull-Rom curve through the waypoints with the overtaking zones and the speed limit interpolated
// between neighbours. Open routes run from the first to the last waypoint; looped ones also close back to
// the first. Every route registers itself in AIPaths; the first one registered is the default route.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/AI/AIPath/RoutePoint.h"
#include "game/Scripts/GamePlay/AI/AIPath/WaypointData.h"
#include <memory>
#include <vector>

namespace crumple {

class BaseAIConfigAsset;

class AIPath : public Behaviour {
    CRUMPLE_COMPONENT(AIPath)
public:
    // ---- Authored ----
    bool LoopedPath = true;
    float MaxSpeedLimit = 150.0f; // upper bound of every waypoint's SpeedLimit (m/s)
    std::shared_ptr<const BaseAIConfigAsset> AIConfigAsset; // offered to drivers on this route that have none
    std::vector<WaypointData> Waypoints;

    // ---- Registry ----
    // Every registered route (destroyed ones are purged when the next route registers).
    static std::vector<Ref<AIPath>>& AIPaths();
    static AIPath* FirstPath();
    static void SetFirstPath(AIPath* path);

    // ---- Queries (need at least two waypoints) ----
    RoutePoint GetRoutePoint(float dist);
    Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                             float& speedLimit);
    static Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float i);
    void CachePositionsAndDistances();

    float Length() const { return _Length; }
    int PointsCount() const { return _PointsCount; }
    const std::vector<Vector3>& Points() const { return _Points; }
    const std::vector<float>& Distances() const { return _Distances; }
    Transform* GetLastPoint() const;

    // Scratch state of the last position query.
    int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
    float I = 0.0f;
    Vector3 P0, P1, P2, P3;

    // Registration and caching.
    void Awake() override;

    static void Fields(FieldSet<AIPath>& f);

    // Distance between the query points that give a route point's direction (m).
    static constexpr float DirectionProbe = 0.1f;
    // Closer than this (m) the direction is undefined and reads as zero.
    static constexpr float MinDirectionLength = 1e-5f;

private:
    float NormalizeDistance(float dist) const;

    int _PointsCount = 0;
    std::vector<Vector3> _Points;
    std::vector<float> _Distances;
    float _Length = 0.0f;
};

} // namespace crumple
