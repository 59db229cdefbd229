#pragma once
// One authored waypoint of an AI route: its marker and what drivers may do near it.
#include "engine/core/Vector3.h"
#include "engine/scene/FieldSet.h"
#include "engine/scene/Transform.h"

namespace crumple {

struct WaypointData {
    Ref<Transform> Point;           // marker whose world position is the waypoint
    float OvertakeZoneLeft = 0.0f;  // m a driver may move to the left of the line
    float OvertakeZoneRight = 0.0f; // m a driver may move to the right of the line
    float SpeedLimit = 0.0f;        // m/s; clamped on load to [0, the route's MaxSpeedLimit]

    WaypointData() = default;
    WaypointData(Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
        : Point(point), OvertakeZoneLeft(overtakeZoneLeft), OvertakeZoneRight(overtakeZoneRight),
          SpeedLimit(speedLimit) {}

    // A waypoint without a marker counts as the world origin.
    Vector3 position() const { return Point ? Point->position() : Vector3::zero(); }
    Vector3 localPosition() const { return Point ? Point->localPosition() : Vector3::zero(); }

    static void Fields(FieldSet<WaypointData>& f) {
        f.Add("Point", &WaypointData::Point);
        f.Add("OvertakeZoneLeft", &WaypointData::OvertakeZoneLeft);
        f.Add("OvertakeZoneRight", &WaypointData::OvertakeZoneRight);
        f.Add("SpeedLimit", &WaypointData::SpeedLimit);
    }
};

} // namespace crumple
