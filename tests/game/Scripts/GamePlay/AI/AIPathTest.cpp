// Routes: lengths, wrap-around, the ends of open routes, interpolated zones and limits, the registry.
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace crumple::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct Waypoint {
    Vector3 at;
    float left = 0.0f, right = 0.0f, limit = 0.0f;
};

// A scene of its own with one route built from plain points (the route registers at AddComponent).
class RouteWorld {
public:
    RouteWorld() { engine.ReplaceActiveScene(std::make_unique<Scene>("Routes")); }

    AIPath* Make(const std::vector<Waypoint>& points, bool looped, float maxSpeedLimit = 150.0f) {
        GameObject* go = engine.activeScene().CreateGameObject("Route");
        // Authored fields are in place before the route wakes up, as when a scene loads.
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = looped;
        path->MaxSpeedLimit = maxSpeedLimit;
        for (const Waypoint& w : points) {
            GameObject* marker = engine.activeScene().CreateGameObject("WP", go->transform());
            marker->transform()->SetPosition(w.at);
            path->Waypoints.emplace_back(marker->transform(), w.left, w.right, w.limit);
        }
        go->SetActive(true);
        return path;
    }

    Engine engine;
};

const std::vector<Waypoint> Square = {
    {{0, 0, 0}, 1, 2, 10}, {{0, 0, 10}, 3, 4, 20}, {{10, 0, 10}, 1, 1, 30}, {{10, 0, 0}, 1, 1, 40}};

} // namespace

TEST(AIPath, LoopedAndOpenRoutesOfTheSameSquare) {
    RouteWorld world;
    AIPath* looped = world.Make(Square, true);
    EXPECT_FLOAT_EQ(looped->Length(), 40.0f) << "the closing segment counts on a loop";
    ExpectNear(looped->GetRoutePoint(45.0f).Position, looped->GetRoutePoint(5.0f).Position);
    ExpectNear(looped->GetRoutePoint(-35.0f).Position, looped->GetRoutePoint(5.0f).Position);
    ExpectNear(looped->GetRoutePoint(40.0f).Position, {0, 0, 0});
    ExpectNear(looped->GetRoutePoint(80.0f).Direction, looped->GetRoutePoint(0.0f).Direction);

    AIPath* open = world.Make(Square, false);
    EXPECT_FLOAT_EQ(open->Length(), 30.0f) << "an open route ends at its last waypoint";
    for (float beyond : {30.0f, 31.0f, 500.0f}) {
        RoutePoint end = open->GetRoutePoint(beyond);
        ExpectNear(end.Position, {10, 0, 0});
        ExpectNear(end.Direction, Vector3::zero());
    }
    EXPECT_GT(open->GetRoutePoint(29.5f).Direction.sqrMagnitude(), 0.5f)
        << "just before the end it still points";
}

TEST(AIPath, QueriesAtAndBetweenWaypoints) {
    RouteWorld world;
    AIPath* path = world.Make(Square, true);
    struct Case {
        float dist;
        Vector3 position; // a waypoint, where the curve passes exactly
        int p1;
    };
    const Case cases[] = {
        {0.0f, {0, 0, 0}, 0}, {10.0f, {0, 0, 10}, 1}, {20.0f, {10, 0, 10}, 2}, {30.0f, {10, 0, 0}, 3}};
    for (const Case& c : cases) {
        RoutePoint p = path->GetRoutePoint(c.dist);
        ExpectNear(p.Position, c.position);
        path->GetRoutePosition(c.dist, p.OvertakeZoneLeft, p.OvertakeZoneRight, p.SpeedLimit);
        EXPECT_EQ(path->P1n, c.p1) << "segment that starts at distance " << c.dist;
        EXPECT_FLOAT_EQ(path->I, 0.0f);
    }
    // Halfway along the first segment the zones and the limit are the means of its two waypoints'.
    RoutePoint half = path->GetRoutePoint(5.0f);
    EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 2.0f);
    EXPECT_FLOAT_EQ(half.OvertakeZoneRight, 3.0f);
    EXPECT_FLOAT_EQ(half.SpeedLimit, 15.0f);
    // The closing segment blends the last waypoint into the first.
    EXPECT_FLOAT_EQ(path->GetRoutePoint(35.0f).SpeedLimit, 25.0f);
    EXPECT_NEAR(half.Direction.magnitude(), 1.0f, 1e-4f);
}

TEST(AIPath, SpeedLimitsAreClampedOnLoad) {
    RouteWorld world;
    AIPath* path = world.Make(
        {{{0, 0, 0}, 0, 0, 200.0f}, {{0, 0, 10}, 0, 0, -5.0f}, {{0, 0, 20}, 0, 0, 80.0f}}, false, 150.0f);
    EXPECT_FLOAT_EQ(path->Waypoints[0].SpeedLimit, 150.0f);
    EXPECT_FLOAT_EQ(path->Waypoints[1].SpeedLimit, 0.0f);
    EXPECT_FLOAT_EQ(path->Waypoints[2].SpeedLimit, 80.0f);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(5.0f).SpeedLimit, 75.0f);
}

TEST(AIPath, TheFirstRouteRegisteredIsTheDefaultUntilItIsGone) {
    {
        RouteWorld world;
        AIPath* first = world.Make(Square, true);
        AIPath* second = world.Make(Square, false);
        EXPECT_EQ(AIPath::FirstPath(), first);
        EXPECT_NE(std::find(AIPath::AIPaths().begin(), AIPath::AIPaths().end(), Ref<AIPath>(second)),
                  AIPath::AIPaths().end());
    }
    // The scene and its routes are gone: the next route to register finds an empty list and leads it.
    EXPECT_EQ(AIPath::FirstPath(), nullptr);
    RouteWorld next;
    AIPath* fresh = next.Make(Square, true);
    EXPECT_EQ(AIPath::FirstPath(), fresh);
    EXPECT_EQ(AIPath::AIPaths().size(), 1u);
}

TEST(AIPath, NearestSampleSearchCrossesSegmentEnds) {
    RouteWorld world;
    AIPath* path = world.Make({{{0, 0, 0}}, {{0, 0, 20}}, {{0, 0, 40}}, {{20, 0, 40}}}, false);
    struct Case {
        Vector3 car;
        Vector3 foot; // the nearest point of the route
    };
    // Beside the middle of a segment, beside a waypoint shared by two segments, before the start and past
    // the end of the open route.
    const Case cases[] = {{{3, 0, 10.2f}, {0, 0, 10.2f}},
                          {{-3, 0, 20.1f}, {0, 0, 20.1f}},
                          {{0, 0, -7}, {0, 0, 0}},
                          {{30, 0, 40}, {20, 0, 40}}};
    for (const Case& c : cases) {
        float d = PositioningAIControl::NearestSampleDistance(*path, c.car);
        ExpectNear(path->GetRoutePoint(d).Position, c.foot, 0.35f);
    }
}

} // namespace crumple::test

namespace crumple::test {
namespace {

// A waypoint far beyond any level (set in code; a scene file refuses it) must not hang the start: both
// route searches take a bounded number of samples, and still find the near end.
TEST(AIPath, AFarWaypointIsSampledABoundedNumberOfTimes) {
    for (float far : {1e7f, 2147483648.0f, 1e15f}) {
        RouteWorld world;
        AIPath* path = world.Make({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, far}}}, false);
        RouteSamples samples(*path);
        EXPECT_LE(samples.count(), RouteSamples::MaxSamples) << far;
        EXPECT_GT(samples.count(), 1) << far;
        EXPECT_NEAR(samples.Nearest({0, 0, 0}), 0.0f, 1e-3f) << far;
        EXPECT_NEAR(PositioningAIControl::NearestSampleDistance(*path, {0, 0, 0}), 0.0f, 1e-3f) << far;
    }
}

// An ordinary route keeps its 1 m samples.
TEST(AIPath, AnOrdinaryRouteIsSampledEveryMetre) {
    RouteWorld world;
    RouteSamples samples(*world.Make(Square, true));
    EXPECT_EQ(samples.count(), 41);
    EXPECT_EQ(samples.step(), RouteSamples::Step);
}

} // namespace
} // namespace crumple::test
