// The drivers on a real car on flat ground: how they start (or refuse to), finish an open route, recover
// when stuck, boost in trigger zones, and when the pursuit driver notices its target.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ReadContext.h"
#include "game/RunHarness/Autopilot.h"
#include "game/Scripts/Balance/AIConfigs/DriftAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/PursuitAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfigAsset.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/AITrigger.h"
#include "game/Scripts/GamePlay/AI/DriftAIControl.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

// Puts AI drivers on a sedan in a small physics world, steps it, and reads back what the drivers
// ask of the car: throttle, brake, steering, hand brake, and reset or boost state. The helpers
// build the surroundings in code: routes, walls and configurations loaded by name. Routes,
// configurations and targets are set before the first step, because that is when a driver looks
// for them and either takes over the car or disables itself. Later tests follow a run over game
// time, and the last one lets the autopilot find the car and its route by itself.
class AIWorld : public PlayerTestWorld {
public:
    // A straight route along +Z at x through the given z values.
    AIPath* Route(std::initializer_list<float> zs, bool looped, float speedLimit = 20.0f,
                  std::shared_ptr<const BaseAIConfigAsset> config = nullptr, float x = 0.0f) {
        GameObject* go = scene().CreateGameObject("Route");
        // The route stays inactive while it is filled, so it wakes at SetActive(true) with its
        // waypoints, loop flag and configuration already in place.
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = looped;
        path->AIConfigAsset = std::move(config);
        for (float z : zs) {
            GameObject* marker = scene().CreateGameObject("WP", go->transform());
            marker->transform()->SetPosition({x, 0.3f, z});
            path->Waypoints.emplace_back(marker->transform(), 2.0f, 2.0f, speedLimit);
        }
        go->SetActive(true);
        return path;
    }
    static std::shared_ptr<const BaseAIConfigAsset> Config(const char* name) {
        auto config = BaseAIConfigAsset::LoadNamed(std::string("AIConfigs/") + name);
        // EXPECT records a missing file but does not stop, so null can be returned; callers that
        // dereference the result check it first.
        EXPECT_TRUE(config) << "assets/AIConfigs/" << name << ".json";
        return config;
    }
    void Wall(Vector3 centre, Vector3 size) {
        GameObject* wall = scene().CreateGameObject("Wall");
        wall->transform()->SetPosition(centre);
        wall->AddComponent<BoxCollider>()->SetSize(size);
    }
};

} // namespace

TEST(AIConfigAssets, EachKindLoadsWithItsOwnRecord) {
    AIWorld world;
    auto race = AIWorld::Config("RaceAIConfig_Hard");
    // ASSERT ends the test here if the file is missing or of another kind, because the lines below
    // dereference both results.
    ASSERT_TRUE(race && race->As<RaceAIConfigAsset>());
    EXPECT_FLOAT_EQ(race->AIConfig.MaxSpeed, 70.0f);
    EXPECT_FLOAT_EQ(race->AIConfig.LookAngleSppedFactor, 1000.0f);
    EXPECT_FLOAT_EQ(race->As<RaceAIConfigAsset>()->RaceAIConfig.Aggressiveness, 0.8f);
    EXPECT_FLOAT_EQ(race->AIConfig.ReverseTime, 2.0f) << "fields left out keep their defaults";
    auto pursuit = AIWorld::Config("PursuitAIConfig");
    ASSERT_TRUE(pursuit && pursuit->As<PursuitAIConfigAsset>());
    EXPECT_EQ(pursuit->As<PursuitAIConfigAsset>()->PursuitAIConfig.ObstacleHitMask, 179457);
    // As gives null for a different kind, so it can be used to ask which kind a configuration is.
    EXPECT_EQ(pursuit->As<RaceAIConfigAsset>(), nullptr);
    auto drift = AIWorld::Config("DriftAIConfig");
    ASSERT_TRUE(drift && drift->As<DriftAIConfigAsset>());

    // The name given to the context is what the messages below start with, followed by the JSON
    // path of the offending value.
    ReadContext ctx("inline.json");
    LogCapture log;
    // An unknown type yields no configuration at all, whereas a missing type falls back to the
    // base kind further down.
    EXPECT_EQ(BaseAIConfigAsset::FromJson(nlohmann::json::parse(R"({"type": "RallyAIConfigAsset"})"), ctx),
              nullptr);
    EXPECT_TRUE(log.Contains("inline.json: /type: unknown AI configuration kind \"RallyAIConfigAsset\""));
    auto plain =
        BaseAIConfigAsset::FromJson(nlohmann::json::parse(R"({"AIConfig": {"MaxSpeed": "fast"}})"), ctx);
    ASSERT_TRUE(plain) << "no type: the base kind, with the bad value skipped";
    // "fast" is not a number, so MaxSpeed keeps its default of 80 and the rest of the
    // configuration still loads.
    EXPECT_FLOAT_EQ(plain->AIConfig.MaxSpeed, 80.0f);
    EXPECT_TRUE(log.Contains("inline.json: /AIConfig/MaxSpeed"));
}

TEST(AIDriverStart, WithoutRouteOrConfigurationTheCarHasNoDriver) {
    struct Case {
        const char* what;
        int waypoints; // of the scene's route; 0: no route
        bool routeConfig, ownConfig;
        const char* error; // logged; empty when the driver starts
    };
    // Each refusing case has one thing wrong. The one-waypoint route, for example, comes with both
    // configurations, so its length alone can stop the driver.
    const Case cases[] = {
        {"no route in the scene", 0, false, true, "AIPath not found"},
        {"a route of one waypoint", 1, true, true, "[Sedan] AIPath Route has fewer than two waypoints"},
        {"neither driver nor route has a configuration", 3, false, false, "AIConfig not found"},
        {"the route's configuration is taken", 3, true, false, ""},
        {"its own configuration", 3, false, true, ""},
    };
    for (const Case& c : cases) {
        // A new world for each case, so a route from the previous case cannot be found by this
        // one.
        AIWorld world;
        LogCapture log;
        auto config = c.routeConfig ? AIWorld::Config("RaceAIConfig") : nullptr;
        if (c.waypoints == 1) world.Route({0}, false, 20.0f, config);
        if (c.waypoints == 3) world.Route({0, 50, 100}, false, 20.0f, config);
        CarController* car = world.SpawnSedan();
        auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
        // Set after AddComponent but before the first step, which is early enough: the driver
        // looks for its configuration when it starts, not when it is added.
        if (c.ownConfig) driver->AIConfigAsset = AIWorld::Config("RaceAIConfig");
        world.Step();
        const bool starts = std::string(c.error).empty();
        EXPECT_EQ(driver->enabled(), starts) << c.what;
        // The cast matters: the car holds an ICarControl pointer, so the driver is converted to
        // that base before the addresses are compared.
        EXPECT_EQ(car->CarControl() == static_cast<ICarControl*>(driver), starts) << c.what;
        if (!starts) {
            EXPECT_TRUE(log.Contains(c.error, LogLevel::Error)) << c.what;
        }
        world.StepSeconds(1.0f);
        EXPECT_EQ(driver->Acceleration(), starts ? 1.0f : 0.0f)
            << c.what << ": a disabled driver stays at zero";
    }
    // The pursuit driver must not run without its configuration.
    AIWorld world;
    LogCapture log;
    auto* pursuit = world.SpawnSedan()->gameObject()->AddComponent<PursuitAIControl>();
    world.Step();
    EXPECT_TRUE(log.Contains("AIConfigAsset is Null", LogLevel::Error));
    EXPECT_FALSE(pursuit->enabled());
}

TEST(AIDriverStart, ProgressStartsAtTheNearestSampleAndOnlyGrows) {
    AIWorld world;
    world.Route({0, 100, 200}, false, 30.0f, AIWorld::Config("RaceAIConfig"));
    // 3 m beside the route, 40.2 m along it: the nearest half-metre sample.
    CarController* car = world.SpawnSedan({3.0f, 0.6f, 40.2f});
    auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
    world.Step();
    const float start = driver->StartProgressDistance();
    // With samples half a metre apart the nearest is at most about 0.25 m off along the route,
    // which the tolerance of 0.3 allows.
    EXPECT_NEAR(driver->Path()->GetRoutePoint(start).Position.z, 40.2f, 0.3f);
    EXPECT_FLOAT_EQ(std::fmod(start, PositioningAIControl::SampleStep), 0.0f);
    float last = driver->ProgressDistance();
    for (int i = 0; i < 200; ++i) {
        world.Step();
        ASSERT_GE(driver->ProgressDistance(), last);
        last = driver->ProgressDistance();
        // The progress point stays level with or ahead of the car (which moved on in the physics step
        // after the driver's).
        const RoutePoint& p = driver->ProgressPoint();
        const float moved = car->CurrentSpeed() * PlayerTestWorld::kFrame + 0.01f;
        // Projecting the offset onto the route's direction drops the sideways distance, so a car 3
        // m beside the route still counts as level. A negative result means that the point lies
        // behind the car.
        ASSERT_GE(Vector3::Dot(p.Position - car->transform()->position(), p.Direction), -moved);
    }
    // A route destroyed under the driver leaves it standing with the hand brake on.
    DestroyImmediate(driver->Path()->gameObject());
    world.StepSeconds(0.5f);
    EXPECT_TRUE(driver->HandBrake());
    EXPECT_EQ(driver->Acceleration() + driver->BrakeReverse(), 0.0f);
}

TEST(RaceAIControl, StopsWithTheHandBrakeAtTheEndOfAnOpenRoute) {
    AIWorld world;
    world.Route({0, 40, 80}, false, 15.0f, AIWorld::Config("RaceAIConfig"));
    CarController* car = world.SpawnSedan({0.0f, 0.6f, 2.0f});
    auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
    world.StepSeconds(4.0f);
    // Even at the 15 m/s limit from the first moment the car would have covered 60 m of the 78 m
    // left, so it cannot have finished yet.
    EXPECT_FALSE(driver->Finished());
    EXPECT_GT(car->CurrentSpeed(), 8.0f);
    // This makes 20 s in all. The 78 m take about 5.2 s at the limit, so there is ample time to
    // accelerate, brake and come to rest.
    world.StepSeconds(16.0f);
    EXPECT_TRUE(driver->Finished());
    EXPECT_TRUE(driver->HandBrake());
    // Steering is signed, so its absolute value is added; a left turn could otherwise cancel a
    // pedal in the sum.
    EXPECT_EQ(driver->Acceleration() + driver->BrakeReverse() + std::fabs(driver->Horizontal()), 0.0f);
    EXPECT_LT(car->CurrentSpeed(), 1.0f);
}

TEST(RaceAIControl, BacksUpWhenStuckAndResetsWhenStuckAgainSoonAfter) {
    AIWorld world;
    // The route runs 1 m to the right of the car, so the stuck car steers a little right.
    world.Route({0, 100, 200}, false, 20.0f, AIWorld::Config("RaceAIConfig"), 1.0f);
    // Walls across the route right in front of the car and just behind it (not on the detection layer,
    // so nothing to overtake): backing up ends against the rear one and the car soon stalls again.
    world.Wall({0.0f, 1.0f, 6.0f}, {20.0f, 2.0f, 1.0f});
    // With walls 1 m deep the inner faces stand at z = 5.5 and z = -4.5, which leaves 10 m to move
    // in.
    world.Wall({0.0f, 1.0f, -5.0f}, {20.0f, 2.0f, 1.0f});
    CarController* car = world.SpawnSedan({0.0f, 0.6f, 0.0f});
    auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
    int resets = 0;
    car->AfterResetVehicleAction.Add([&] { ++resets; });
    // A first stall only backs up once more than BetweenReverseTimeForReset seconds of game time went by.
    driver->SetEnabled(false);
    // With the driver off the car stays where it was spawned while the clock runs past the
    // interval.
    world.StepSeconds(driver->BaseAIConfig.BetweenReverseTimeForReset + 0.5f);
    driver->SetEnabled(true);

    float reverseAt = -1.0f, steerBefore = 0.0f;
    for (int i = 0; i < 400 && reverseAt < 0.0f; ++i) {
        // Read before the step, so that when Reverse turns on this still holds the steering of the
        // frame before, the value that gets mirrored.
        steerBefore = driver->Horizontal();
        world.Step();
        if (driver->Reverse()) reverseAt = Time::time();
    }
    ASSERT_GT(reverseAt, 0.0f) << "the car backs up after being stuck";
    EXPECT_EQ(resets, 0);
    EXPECT_GT(driver->BrakeReverse(), 0.1f);
    EXPECT_EQ(driver->Acceleration(), 0.0f);
    EXPECT_GT(steerBefore, 0.0f) << "steering towards the route";
    EXPECT_LT(driver->Horizontal(), 0.0f) << "mirrored steering";
    // The steering need not be an exact mirror image: for 0.2 before, anything from -0.3 to -0.1
    // passes.
    EXPECT_NEAR(driver->Horizontal(), -steerBefore, 0.5f * steerBefore);
    world.StepSeconds(driver->ReverseTime() + 0.1f);
    EXPECT_FALSE(driver->Reverse()) << "backing up lasts ReverseTime";
    // LastReverseTime marks the end of backing up, not its start, so the interval until the next
    // stall is counted from there.
    EXPECT_NEAR(driver->LastReverseTime(), reverseAt + driver->ReverseTime(), 0.05f);
    EXPECT_LT(car->transform()->position().z, -1.0f) << "it moved back";
    // Driving into the wall again within BetweenReverseTimeForReset: reset instead of a second back-up.
    world.StepSeconds(driver->BaseAIConfig.BetweenReverseTimeForReset - 0.5f);
    // About BetweenReverseTimeForReset - 0.4 seconds have passed since the back-up ended, so the
    // second stall fell inside the interval and led to exactly one reset.
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(driver->Reverse());
}

TEST(BaseAIControl, BoostZonesBoostWithTheirProbabilityUntilLeft) {
    AIWorld world;
    auto* driver = world.SpawnSedan()->gameObject()->AddComponent<RaceAIControl>();
    auto zone = [&](float probability) {
        auto* trigger = world.scene().CreateGameObject("Zone")->AddComponent<AITrigger>();
        trigger->BoostProbability = probability;
        return trigger;
    };
    AITrigger* always = zone(1.0f);
    AITrigger* never = zone(0.0f);
    EXPECT_TRUE(always->Boost());
    EXPECT_FALSE(never->Boost());
    driver->SetActiveTrigger(always);
    EXPECT_TRUE(driver->Boost());
    driver->SetActiveTrigger(nullptr);
    EXPECT_FALSE(driver->Boost()) << "leaving the zone ends its boost";
    driver->SetActiveTrigger(never);
    EXPECT_FALSE(driver->Boost());
    driver->SetActiveTrigger(always);
    EXPECT_TRUE(driver->Boost());
    driver->SetActiveTrigger(zone(0.5f));
    int boosts = 0;
    for (int i = 0; i < 200; ++i) {
        // Even passes enter a fresh zone of probability 0.5 and are counted; odd passes go through
        // the certain zone in between. About 50 of the 100 counted passes should boost. A boost
        // carried over from the certain zone would give 100, and a roll that is never repeated 0
        // or 100, all outside the bounds below.
        driver->SetActiveTrigger(i % 2 ? always : zone(0.5f));
        boosts += driver->Boost() && i % 2 == 0;
    }
    EXPECT_GT(boosts, 20) << "moving from zone to zone re-rolls the boost";
    EXPECT_LT(boosts, 80);
}

TEST(PursuitAIControl, NoticesItsTargetOnlyCloseByOrInOpenViewAhead) {
    struct Case {
        const char* what;
        Vector3 target;
        bool wall;
        float noticedBy; // seconds; negative: never within the run
    };
    const Case cases[] = {
        {"25 m away behind a wall: at once", {0, 0.6f, 25}, true, 0.1f},
        {"100 m ahead in open view: at the first look, once 5 s have passed", {0, 0.6f, 100}, false, 5.1f},
        {"100 m ahead behind a wall: never", {0, 0.6f, 100}, true, -1.0f},
        {"100 m behind: never by sight", {0, 0.6f, -100}, false, -1.0f},
        {"200 m ahead: beyond sight", {0, 0.6f, 200}, false, -1.0f},
    };
    for (const Case& c : cases) {
        // noticedBy is compared with Time::time(), so each case needs a clock that starts with its
        // own world.
        AIWorld world;
        CarController* target = world.SpawnSedan(c.target, 0.0f, "Target");
        // The wall stands between the two cars: at z = 50 for a target 100 m away, at z = 12 for
        // the one at 25 m.
        if (c.wall) world.Wall({0.0f, 1.5f, c.target.z > 50 ? 50.0f : 12.0f}, {30.0f, 3.0f, 1.0f});
        CarController* police = world.SpawnSedan({0.0f, 0.6f, 0.0f}, 0.0f, "Police");
        auto* driver = police->gameObject()->AddComponent<PursuitAIControl>();
        driver->AIConfigAsset = AIWorld::Config("PursuitAIConfig");
        driver->TargetRB = target->RB();
        float noticed = -1.0f;
        // The run stops at the first frame of pursuit. The cases that expect none use all 600
        // steps, which have to last longer than the 5 s before the first look.
        for (int i = 0; i < 600 && noticed < 0.0f; ++i) {
            world.Step();
            if (!driver->InPursuit()) {
                EXPECT_TRUE(driver->HandBrake()) << c.what << ": waiting with the hand brake on";
                EXPECT_EQ(driver->Acceleration(), 0.0f) << c.what;
            } else {
                noticed = Time::time();
            }
        }
        if (c.noticedBy < 0.0f) {
            EXPECT_LT(noticed, 0.0f) << c.what;
            continue;
        }
        // Rules out the -1 of a run without pursuit, which would pass the upper bound on the next
        // line.
        EXPECT_GE(noticed, 0.0f) << c.what;
        EXPECT_LE(noticed, c.noticedBy) << c.what;
        // Applies to the open-view case; the close target is noticed without waiting for a look.
        if (c.noticedBy > 1.0f) {
            EXPECT_GE(noticed, driver->HitDellayTime()) << c.what << ": not before the first look";
        }
        world.StepSeconds(0.5f);
        EXPECT_FALSE(driver->HandBrake()) << c.what << ": chasing";
        // A target that is destroyed leaves the driver waiting again, for good.
        DestroyImmediate(target->gameObject());
        world.StepSeconds(0.5f);
        // InPursuit stays true after the target is gone, so it does not tell whether the car is
        // being driven; the hand brake and pedals do.
        EXPECT_TRUE(driver->InPursuit()) << c.what;
        EXPECT_TRUE(driver->HandBrake()) << c.what;
        EXPECT_EQ(driver->Acceleration() + driver->BrakeReverse(), 0.0f) << c.what;
    }
}

} // namespace crumple::test

namespace crumple::test {

TEST(Autopilot, TakesThePlayersCarAlongTheNearestRouteAndRescuesItFromADeadEnd) {
    AIWorld world;
    LogCapture log;
    // Both routes are objects named Route, so the log line checked below tells them apart by size:
    // 4 waypoints and 300 m for this one, against 3 and 100 m for the far one.
    world.Route({0, 100, 200, 300}, false, 20.0f, AIWorld::Config("RaceAIConfig"));
    world.Route({0, 50, 100}, false, 20.0f, AIWorld::Config("RaceAIConfig"), 400.0f); // far away
    // A wall right across the route: the driver backs up and resets, but never gets past on its own.
    world.Wall({0.0f, 1.0f, 40.0f}, {40.0f, 2.0f, 1.0f});
    CarController* car = world.SpawnSedan({0.0f, 0.6f, 0.0f});
    car->gameObject()->tag = "Player";
    // The autopilot is handed neither car nor route and has to find both while the world steps.
    auto* autopilot = world.scene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
    world.StepSeconds(60.0f);
    // ASSERT, because driver() is dereferenced at the end.
    ASSERT_TRUE(autopilot->attached());
    EXPECT_EQ(autopilot->car(), car);
    EXPECT_TRUE(
        log.Contains("Autopilot: [Sedan] drives route Route (4 waypoints, 300 m, open)", LogLevel::Info));
    EXPECT_GE(autopilot->rescues(), 1);
    EXPECT_TRUE(log.Contains("Autopilot: [Sedan] made no progress, put back on route Route at"));
    // The wall ends at z = 40.5, so 45 is clearly on its far side.
    EXPECT_GT(car->transform()->position().z, 45.0f) << "past the wall";
    EXPECT_GT(autopilot->driver()->ProgressDistance(), 60.0f);
}

} // namespace crumple::test
