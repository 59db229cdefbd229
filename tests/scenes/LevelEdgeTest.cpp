// Every level ends somewhere: a car driven straight out of it, in each of the four directions, is put back
// on the road within 10 s (or has gone under in a pond on its way out), and never gets past the barrier
// round the level. The barrier alone would stop it too, but off the road: the put-back comes first.
#include "game/Scripts/GamePlay/LevelEdge.h"
#include "LevelRig.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"
#include <cmath>

namespace crumple::test {
namespace {

constexpr double kWithin = 10.0;        // s to be back on the road
constexpr float kOnRoad = 8.5f;         // m from the centre line: the road and its verge
constexpr float kInsideEdge = 15.0f;    // m inside the edge the car starts, heading out
constexpr float kOutwardSpeed = 20.0f;  // m/s it already has then
constexpr float kPastBarrier = 6.0f;    // m past the put-back line no car may get (the barrier is 4 m out)
constexpr double kAfterCountdown = 4.0; // s: the grid is let go by then in races and pursuits

std::vector<std::string> Levels() {
    std::vector<std::string> names;
    for (auto [mode, count] : {std::pair{"Crash", 4}, {"Pursuit", 2}, {"Race", 3}, {"Ramp", 10}})
        for (int n = 1; n <= count; ++n)
            names.push_back(mode + std::to_string(n));
    return names;
}

struct Way {
    const char* name;
    float x, z; // unit direction out of the level
};

class LevelEdgeOut : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelEdgeOut, ACarDrivenOutIsPutBackOnTheRoad) {
    for (Way way : {Way{"east", 1, 0}, Way{"west", -1, 0}, Way{"north", 0, 1}, Way{"south", 0, -1}}) {
        SCOPED_TRACE(way.name);
        LevelRig rig(GetParam());
        ASSERT_TRUE(rig.ok());
        std::vector<LevelEdge*> edges;
        rig.scene().FindObjectsOfType(edges);
        ASSERT_EQ(edges.size(), 1u) << "every level has one edge";
        LevelEdge& edge = *edges.front();
        ASSERT_TRUE(edge.Route);
        RouteSamples road(*edge.Route);
        rig.RunUntil(kAfterCountdown);

        const Vector3 mid = (edge.Min + edge.Max) * 0.5f;
        const Vector3 start{way.x > 0   ? edge.Max.x - kInsideEdge
                            : way.x < 0 ? edge.Min.x + kInsideEdge
                                        : mid.x,
                            0.6f,
                            way.z > 0   ? edge.Max.z - kInsideEdge
                            : way.z < 0 ? edge.Min.z + kInsideEdge
                                        : mid.z};
        const float yaw = std::atan2(way.x, way.z) * 57.2957795f;
        CarController* car = rig.player();
        car->transform()->SetPositionAndRotation(start, Quaternion::AngleAxis(yaw, Vector3::up()));
        car->RB()->SetVelocity(Vector3{way.x, 0, way.z} * kOutwardSpeed);
        rig.HoldThrottle();

        const double until = Time::timeSinceLevelLoad() + kWithin;
        bool back = false;
        float farthest = -1e9f;
        while (Time::timeSinceLevelLoad() < until && !back) {
            rig.Step();
            const Vector3 p = car->RB()->position();
            farthest =
                std::max({farthest, p.x - edge.Max.x, edge.Min.x - p.x, p.z - edge.Max.z, edge.Min.z - p.z});
            float sqr = 0.0f;
            road.Nearest(p, 0.0f, road.length(), sqr);
            back = edge.putBacks() > 0 && std::sqrt(sqr) < kOnRoad;
        }
        const bool sunk = car->RB()->isKinematic();
        EXPECT_TRUE(back || sunk) << "still off the road after " << kWithin << " s at "
                                  << car->RB()->position().x << ", " << car->RB()->position().z;
        EXPECT_LT(farthest, kPastBarrier) << "got this far (m) past the edge";
    }
}

// Below the floor is out too; a car that has gone under in a pond (kinematic) stays where it sank.
TEST(LevelEdge, PutsBackAFallenCarAndLeavesASunkenOne) {
    struct Case {
        const char* what;
        Vector3 offset; // from the start
        bool kinematic;
        bool putBack;
    };
    for (Case c :
         {Case{"fallen", {0, -12, 0}, false, true}, Case{"sunken, far out", {500, 0, 0}, true, false},
          Case{"on the road", {0, 0.3f, 0}, false, false}}) {
        SCOPED_TRACE(c.what);
        LevelRig rig("Ramp1");
        ASSERT_TRUE(rig.ok());
        std::vector<LevelEdge*> edges;
        rig.scene().FindObjectsOfType(edges);
        ASSERT_EQ(edges.size(), 1u);
        CarController* car = rig.player();
        const Vector3 start = car->RB()->position();
        car->RB()->SetIsKinematic(c.kinematic);
        car->transform()->SetPosition(start + c.offset);
        rig.Step();
        EXPECT_EQ(edges.front()->putBacks(), c.putBack ? 1 : 0);
        const Vector3 p = car->RB()->position();
        if (c.putBack) EXPECT_TRUE(edges.front()->Inside(p)) << p.x << ", " << p.y << ", " << p.z;
        if (c.kinematic) EXPECT_NEAR(p.x, start.x + c.offset.x, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelEdgeOut, ::testing::ValuesIn(Levels()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace crumple::test
