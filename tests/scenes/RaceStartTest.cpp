// The start of every race and pursuit as the levels author it: the grid stands still through the
// countdown, the player's throttle held down and all; at "go" the player and the rivals pull away together,
// and the police only once the player's head start is over.
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "LevelRig.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace crumple::test {
namespace {

constexpr float kSettled = 0.5f; // s: cars placed a little above the road have come down on their wheels
constexpr float kStill = 0.05f;  // m of ground distance a held car may creep
constexpr float kAway = 1.0f;    // m a released car has made within 2 s

float GroundDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(RaceStartLabel, CountsDownThenSaysGo) {
    struct Case {
        float remaining;
        std::string label;
    };
    for (Case c : {Case{3.0f, "3"}, Case{2.01f, "3"}, Case{2.0f, "2"}, Case{0.5f, "1"}, Case{0.0f, "GO!"},
                   Case{-0.5f, "GO!"}, Case{12.0f, "9"}})
        EXPECT_EQ(RaceStart::Label(c.remaining), c.label) << c.remaining;
}

class RaceStartLevels : public ::testing::TestWithParam<std::string> {};

TEST_P(RaceStartLevels, NobodyMovesBeforeGo) {
    LevelRig rig(GetParam());
    ASSERT_TRUE(rig.ok());
    RaceStart* start = RaceStart::Find();
    ASSERT_TRUE(start) << "the level has a start";
    rig.HoldThrottle();

    rig.RunUntil(kSettled);
    std::map<CarController*, Vector3> grid;
    for (CarController* car : FindObjectsOfType<CarController>())
        grid[car] = car->transform()->position();
    ASSERT_GE(grid.size(), 2u);

    std::set<std::string> labels;
    Text* label = start->CountdownText.get();
    ASSERT_TRUE(label);
    while (!start->Started()) {
        rig.Step();
        if (label->gameObject()->activeInHierarchy()) labels.insert(label->text);
        for (auto& [car, at] : grid)
            ASSERT_LT(GroundDistance(car->transform()->position(), at), kStill)
                << car->name() << " moved at " << Time::timeSinceLevelLoad() << " s, before go";
    }
    EXPECT_NEAR(Time::timeSinceLevelLoad(), start->CountdownSeconds, LevelRig::kFrame + 1e-3);

    const double go = Time::timeSinceLevelLoad();
    auto police = [](CarController* car) { return car->GetComponent<PursuitAIControl>() != nullptr; };
    while (Time::timeSinceLevelLoad() < go + start->PursuerHeadStart - LevelRig::kFrame) {
        rig.Step();
        if (label->gameObject()->activeInHierarchy()) labels.insert(label->text);
        for (auto& [car, at] : grid)
            if (police(car))
                ASSERT_LT(GroundDistance(car->transform()->position(), at), kStill)
                    << car->name() << " left during the player's head start";
    }
    const double free = Time::timeSinceLevelLoad();
    while (Time::timeSinceLevelLoad() < free + 2.0)
        rig.Step();
    for (auto& [car, at] : grid)
        if (!police(car))
            EXPECT_GT(GroundDistance(car->transform()->position(), at), kAway)
                << car->name() << " stayed on the grid";
    // A pursuer looks for its target every HitDellayTime seconds of game time: it sets off after its next
    // look.
    float look = 0.0f;
    for (auto& [car, at] : grid)
        if (police(car)) look = std::max(look, car->GetComponent<PursuitAIControl>()->HitDellayTime());
    while (Time::timeSinceLevelLoad() < free + look + 2.0)
        rig.Step();
    for (auto& [car, at] : grid)
        if (police(car))
            EXPECT_GT(GroundDistance(car->transform()->position(), at), kAway)
                << car->name() << " never gave chase";
    EXPECT_EQ(labels, (std::set<std::string>{"3", "2", "1", "GO!"}));
    // The race's ghost records (and races) from "go": a best kept before the countdown lines up too.
    std::vector<RaceGhost*> ghosts;
    rig.scene().FindObjectsOfType(ghosts);
    for (RaceGhost* ghost : ghosts) {
        ASSERT_FALSE(ghost->run().steps.empty());
        EXPECT_NEAR(ghost->run().steps.front().t, start->CountdownSeconds, LevelRig::kFrame + 1e-3);
    }
    EXPECT_FALSE(label->gameObject()->activeInHierarchy()) << "the countdown has gone";
    EXPECT_GT(start->RaceTime(), 1.9f);
}

INSTANTIATE_TEST_SUITE_P(Levels, RaceStartLevels,
                         ::testing::Values("Race1", "Race2", "Race3", "Pursuit1", "Pursuit2"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace crumple::test
