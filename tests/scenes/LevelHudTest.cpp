// The level HUD as the levels author it: an arrow and a distance to the goal in every level, and in a race
// the place, which at the end is the place the results give.
#include "LevelRig.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdButtons.h"
#include "game/SCRIPT/PanelTrigger.h"
#include "game/Scripts/GamePlay/CrashTally.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/Race/RaceStanding.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "game/Scripts/UI/GoalArrow.h"
#include "game/Scripts/UI/RaceHUD.h"
#include <nlohmann/json.hpp>
#include <set>

namespace crumple::test {
namespace {

// Loads the authored levels through LevelRig and checks what their HUD tells the player. The goal
// arrow is tested in every level Levels() names, first at the start and then with the car set down
// just before the goal. The race tests move the player along the road to check the live place,
// then let the autopilot finish and compare the HUD with the results. Crash levels have their
// tally checked by shifting props by hand. Bearings and best laps are also checked on plain
// numbers, without a level.
std::vector<std::string> Levels() {
    std::vector<std::string> names;
    for (const char* mode : {"Crash", "Pursuit", "Race", "Ramp"}) {
        // Any mode not named here gets 10, the count meant for Ramp, so a new mode needs a branch
        // of its own. The list comes to 4 + 2 + 3 + 10 = 19 levels.
        const int count = std::string(mode) == "Crash"     ? 4
                          : std::string(mode) == "Pursuit" ? 2
                          : std::string(mode) == "Race"    ? 3
                                                           : 10;
        for (int n = 1; n <= count; ++n)
            names.push_back(mode + std::to_string(n));
    }
    return names;
}

// The goal a level is won at: the finish line, or a race's goal.
Transform* GoalOf(Scene& scene) {
    // A finish line takes precedence; a race's goal is looked for only when there is none. With
    // neither, the result is null and the caller's assertion fails.
    std::vector<PanelTrigger*> lines;
    scene.FindObjectsOfType(lines);
    if (!lines.empty()) return lines.front()->transform();
    std::vector<AdButtons*> goals;
    scene.FindObjectsOfType(goals);
    return goals.empty() ? nullptr : goals.front()->transform();
}

TEST(GoalArrowBearing, ClockwiseFromTheHeadingSeenFromAbove) {
    struct Case {
        Vector3 target;
        float degrees;
    };
    // The heading is +z, so +x lies to the right at 90 and -x to the left at -90. The target
    // raised by 5 still gives 0, as height plays no part.
    for (Case c : {Case{{0, 0, 10}, 0.0f}, Case{{10, 0, 10}, 45.0f}, Case{{-10, 0, 0}, -90.0f},
                   Case{{0, 5, 10}, 0.0f}, Case{{10, 0, 0}, 90.0f}}) {
        EXPECT_NEAR(GoalArrow::Bearing({0, 0, 1}, {0, 0, 0}, c.target), c.degrees, 1e-3f)
            << c.target.x << "," << c.target.z;
    }
    // Straight behind may come out as 180 or -180, and both are right, so only the size is
    // compared.
    EXPECT_NEAR(std::fabs(GoalArrow::Bearing({0, 0, 1}, {0, 0, 0}, {0, 0, -3})), 180.0f, 1e-3f);
    EXPECT_EQ(GoalArrow::DistanceLabel(119.6f), "120 m");
}

class LevelHud : public ::testing::TestWithParam<std::string> {};

// From the start the arrow points along the way and tells what is left of it; 20 m before the goal,
// heading for it, it points straight at the goal and says 20 m.
TEST_P(LevelHud, TheArrowPointsToTheGoal) {
    LevelRig rig(GetParam());
    ASSERT_TRUE(rig.ok());
    std::vector<GoalArrow*> arrows;
    rig.scene().FindObjectsOfType(arrows);
    ASSERT_EQ(arrows.size(), 1u);
    GoalArrow& arrow = *arrows.front();
    Transform* goal = GoalOf(rig.scene());
    ASSERT_TRUE(goal);
    EXPECT_EQ(arrow.Goal.get(), goal) << "the arrow is on the level's own goal";
    // The arrow's distance and target are read only after a step has run with the level loaded.
    rig.Step();
    CarController* car = rig.player();
    EXPECT_GT(arrow.distance(), 40.0f) << "the start is well short of the goal";
    // Far from the goal the target is a point on the way, about LookAhead metres from the car, and
    // not the goal itself.
    EXPECT_NEAR((arrow.target() - car->transform()->position()).magnitude(), GoalArrow::LookAhead, 3.0f)
        << "it points at the way ahead";
    ASSERT_TRUE(arrow.Arrow);
    // The drawn angle runs against the bearing: 90 to the right is drawn at 270, and -90 gives
    // 450, which fmod folds to 90. A bearing of 0 gives 360, folded to 0.
    EXPECT_NEAR(arrow.Arrow->transform()->localEulerAngles().z, std::fmod(360.0f - arrow.bearing(), 360.0f),
                1e-2f)
        << "the drawn arrow turns by the bearing";

    const float before = 20.0f;
    // Stepping back along the goal's forward axis and taking over its rotation makes the car face
    // the goal. It keeps its own height and has no speed, so the step that follows hardly moves
    // it.
    const Vector3 at = goal->position() - goal->forward() * before;
    Rigidbody* body = car->GetComponent<Rigidbody>();
    body->SetPosition({at.x, car->transform()->position().y, at.z});
    body->SetRotation(goal->rotation());
    body->SetVelocity(Vector3::zero());
    rig.Step();
    EXPECT_NEAR(arrow.distance(), before, 1.5f);
    // This close, the look-ahead point has to have given way to the goal's own position.
    EXPECT_NEAR((arrow.target() - goal->position()).magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(GoalArrow::Bearing(car->transform()->forward(), car->transform()->position(), arrow.target()),
                0.0f, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelHud, ::testing::ValuesIn(Levels()),
                         [](const auto& info) { return info.param; });

// The live standing ranks by the way covered: put ahead of the field the player leads, behind it is last.
TEST(RaceStandingLive, ThePlaceFollowsTheWayCovered) {
    LevelRig rig("Race1");
    ASSERT_TRUE(rig.ok());
    RaceStanding* standing = RaceStanding::Find();
    ASSERT_TRUE(standing);
    // Waits until 2 s after the countdown, so the place is judged with the race under way.
    rig.RunUntil(RaceStart::Find()->CountdownSeconds + 2.0);
    CarController* car = rig.player();
    Rigidbody* body = car->GetComponent<Rigidbody>();
    const Vector3 start = car->transform()->position();
    // Both offsets are measured from the same starting position: 60 m ahead must give place 1, and
    // 30 m behind must give the last place, which equals the size of the field.
    for (float ahead : {60.0f, -30.0f}) {
        SCOPED_TRACE(ahead);
        const Vector3 to = start + car->transform()->forward() * ahead;
        body->SetPosition({to.x, start.y, to.z});
        body->SetVelocity(Vector3::zero());
        for (int i = 0; i < 3; ++i)
            rig.Step();
        EXPECT_EQ(standing->PlayerPlace(), ahead > 0.0f ? 1 : standing->Field());
    }
}

// A Crash level's tally counts its loose props and those knocked from their place, not the cars.
TEST(CrashTallyLevels, CountsThePropsKnockedOver) {
    for (const char* level : {"Crash1", "Crash2", "Crash3", "Crash4"}) {
        SCOPED_TRACE(level);
        LevelRig rig(level);
        ASSERT_TRUE(rig.ok());
        rig.Step();
        CrashTally* tally = CrashTally::Find();
        ASSERT_TRUE(tally);
        EXPECT_GT(tally->props(), 5);
        EXPECT_EQ(tally->Knocked(), 0) << "standing as placed";
        std::vector<Rigidbody*> bodies;
        rig.scene().FindObjectsOfType(bodies);
        int moved = 0;
        for (Rigidbody* body : bodies) {
            // Car bodies and kinematic ones are passed over, so the three bodies moved are loose
            // props. The check for more than 5 props above makes sure there are enough.
            if (body->GetComponentInParent<VehicleController>(true) || body->isKinematic()) continue;
            body->SetPosition(body->position() + Vector3(0.0f, 0.0f, 2.0f));
            if (++moved == 3) break;
        }
        // The player's car is shifted further than the props, yet the count must stay at 3. No
        // step runs before Knocked() is read, so it has to see the new positions at the call
        // itself.
        rig.player()->GetComponent<Rigidbody>()->SetPosition(rig.player()->transform()->position() +
                                                             Vector3(0.0f, 0.0f, 3.0f));
        EXPECT_EQ(tally->Knocked(), 3) << "the player's car is no prop";
    }
}

// On the autopilot to the line: the HUD's place at the end is the results' place.
class RaceHudPlace : public ::testing::TestWithParam<std::string> {};

TEST_P(RaceHudPlace, AtTheEndTheHudShowsTheResultsPlace) {
    LevelResults* results = nullptr;
    // The results system is added through the rig's set-up callback. The engine owns it, and the
    // pointer kept here is valid only while the rig lives.
    LevelRig rig(GetParam(), [&](Engine& e) { results = e.AddSystem(std::make_unique<LevelResults>()); });
    ASSERT_TRUE(rig.ok());
    rig.scene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
    std::vector<RaceHUD*> huds;
    rig.scene().FindObjectsOfType(huds);
    ASSERT_EQ(huds.size(), 1u);
    ASSERT_TRUE(huds.front()->LapText);
    GameController* game = GameController::Instance();
    std::set<std::string> laps;
    // The limit of 200 s of level time keeps a stuck autopilot from looping for ever; the
    // assertion after the loop then reports it.
    while (!game->LevelEnded() && Time::timeSinceLevelLoad() < 200.0) {
        rig.Step();
        laps.insert(huds.front()->LapText->text);
    }
    ASSERT_TRUE(game->LevelEnded());
    // One more step after the outcome lets the HUD take up the final place.
    rig.Step();
    const int count = RaceStanding::Find()->Places->Laps;
    std::set<std::string> every;
    for (int lap = 1; lap <= count; ++lap)
        every.insert(RaceHUD::LapLabel(lap, count));
    // Comparing sets catches a label that never appeared as well as an unexpected one. Repeats
    // collapse, and the order of appearance is not compared.
    EXPECT_EQ(laps, every) << "every lap shown in turn";
    // A race of a single lap is not asked for a best lap.
    if (count > 1)
        EXPECT_TRUE(huds.front()->BestText->text.starts_with("Best lap 0:")) << huds.front()->BestText->text;
    nlohmann::json doc = results->ToJson();
    ASSERT_TRUE(doc["place"].is_number()) << doc.dump();
    const int field = RaceStanding::Find()->Field();
    EXPECT_EQ(huds.front()->placeShown(), RaceHUD::PlaceLabel(doc["place"].get<int>(), field));
}

TEST(RaceHudBestLap, TheShortestLapTheFirstFromGo) {
    EXPECT_FALSE(RaceHUD::BestLap(3.0, {}));
    EXPECT_FLOAT_EQ(*RaceHUD::BestLap(3.0, {35.0}), 32.0f);
    // The times are the moments each lap ended, with go at 3.0. The laps last 35 - 3 = 32, 63.5 -
    // 35 = 28.5 and 93 - 63.5 = 29.5, so the second is the best. With no lap finished there is no
    // value at all.
    EXPECT_FLOAT_EQ(*RaceHUD::BestLap(3.0, {35.0, 63.5, 93.0}), 28.5f);
}

INSTANTIATE_TEST_SUITE_P(Races, RaceHudPlace, ::testing::Values("Race1", "Race2", "Race3"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace crumple::test
