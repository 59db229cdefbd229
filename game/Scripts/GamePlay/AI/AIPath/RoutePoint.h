#pragma once
// The answer of a route query: where the route is at a distance, which way it runs and what is allowed
// there (interpolated between the neighbouring waypoints).
#include "engine/core/Vector3.h"

namespace crumple {

struct RoutePoint {
    Vector3 Position;  // world
    Vector3 Direction; // unit, along the route; zero at and beyond the end of an open route
    float OvertakeZoneLeft = 0.0f;
    float OvertakeZoneRight = 0.0f;
    float SpeedLimit = 0.0f;

    RoutePoint() = default;
    RoutePoint(Vector3 position, Vector3 direction, float overtakeZoneLeft, float overtakeZoneRight,
               float speedLimit)
        : Position(position), Direction(direction), OvertakeZoneLeft(overtakeZoneLeft),
          OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}
};

} // namespace crumple
