// The vehicle family beside the sedan: every template loads, drives straight and stops on its wheels, and
// dents and sheds a panel in a wall hit like the sedan; N moves the player through all of them.
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/Utils/B.h"
#include "tests/scenes/CrashLab.h"
#include "tests/scenes/ProvingGround.h"
#include <cstdio>
#include <string>

namespace crumple::test {
namespace {

constexpr float kKph = 1.0f / 3.6f;

struct FamilyCase {
    const char* name;
    const char* templatePath;
};

const FamilyCase kFamily[] = {
    {"Coupe", "templates/vehicles/coupe.json"},
    {"Pickup", "templates/vehicles/pickup.json"},
    {"Police", "templates/vehicles/police.json"},
};

// Full throttle away from the wall (towards -Z) until 100 m are covered, then full brakes.
TEST(VehicleFamily, EachDrivesAHundredMetresStraightAndStopsOnItsWheels) {
    for (const FamilyCase& c : kFamily) {
        SCOPED_TRACE(c.name);
        CrashLab lab(nullptr, c.templatePath);
        ASSERT_TRUE(lab.ok());
        EXPECT_EQ(lab.car->gameObject()->name, c.name);
        Rigidbody* body = lab.body();
        body->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
        lab.Step(25);
        const Vector3 start = lab.car->transform()->position();
        lab.control->values.Acceleration = 1.0f;
        int frames = 0;
        for (; frames < 1500 && start.z - lab.car->transform()->position().z < 100.0f; ++frames)
            lab.Step();
        EXPECT_LT(frames, 1500) << "it never covered 100 m";
        const float topSpeed = lab.car->CurrentSpeed();
        lab.control->values.Acceleration = 0.0f;
        lab.control->values.BrakeReverse = 1.0f;
        int braking = 0;
        for (; braking < 500 && lab.car->CurrentSpeed() > 0.3f; ++braking)
            lab.Step();
        const Vector3 end = lab.car->transform()->position();
        std::printf("[ measured ] %s: 100 m in %.2f s at %.1f km/h, stopped in %.2f s, %.2f m off the line\n",
                    c.name, frames * CrashLab::kFrame, topSpeed * 3.6f, braking * CrashLab::kFrame,
                    end.x - start.x);
        EXPECT_LT(braking, 500) << "it never stopped";
        EXPECT_GT(topSpeed, 60.0f * kKph);
        EXPECT_LT(std::fabs(end.x - start.x), 2.0f) << "it wandered off a straight line";
        EXPECT_GT(Vector3::Dot(lab.car->transform()->up(), Vector3::up()), 0.95f) << "it tipped";
    }
}

TEST(VehicleFamily, EachDentsAndLoosensAPanelInAFiftyWallHit) {
    for (const FamilyCase& c : kFamily) {
        SCOPED_TRACE(c.name);
        CrashLab lab(nullptr, c.templatePath);
        ASSERT_TRUE(lab.ok());
        CrashResult r = lab.Hit({0.0f, 0.0f, CrashLabLayout::WallFaceZ}, 0.0f, 50.0f * kKph);
        std::printf("[ measured ] %s 50 km/h wall: impact %.1f km/h, dent_max %.3f m, loose %d, off %d\n",
                    c.name, r.impactSpeed * 3.6f, r.dentMax, r.loose, r.off);
        EXPECT_NEAR(r.impactSpeed, 50.0f * kKph, 1.5f);
        EXPECT_GE(r.dentMax, 0.1f) << "the body hardly dented";
        EXPECT_LE(r.dentMax, 0.6f);
        EXPECT_GE(r.loose + r.off, 1) << "no panel came loose";
        EXPECT_LE(r.hullFrontZ, CrashLabLayout::WallFaceZ + 0.03f) << "the body pushed through the wall";
        EXPECT_LT(r.fastestAfter, r.impactSpeed + 1.0f) << "a part of the car was flung away";
        EXPECT_GT(r.upright, 0.9f);
    }
}

TEST(VehicleFamily, NextCarCyclesThroughTheFourOnTheProvingGround) {
    ProvingGround pg;
    ASSERT_NE(pg.car, nullptr);
    std::vector<std::string> listed;
    for (const Ref<VehicleController>& v : B::GameSettings().AvailableVehicles)
        listed.push_back(v ? v->gameObject()->name : "(none)");
    EXPECT_EQ(listed, (std::vector<std::string>{"Sedan", "Coupe", "Pickup", "Police"}));
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    pg.Step(); // the controller binds the player's first car when it starts
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(game->PlayerCar1 ? game->PlayerCar1->gameObject()->name : "(none)");
        game->SetNextCar();
        pg.Step();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sedan", "Coupe", "Pickup", "Police", "Sedan"}));
}

} // namespace
} // namespace crumple::test
