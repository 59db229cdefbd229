// The vehicle family beside the sedan: every template loads, drives straight and stops on its wheels, and
// dents and sheds a panel in a wall hit like the sedan; N moves the player through all of them.
#include "engine/render/MeshRenderer.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/PoliceLightBar.h"
#include "game/Scripts/Utils/B.h"
#include "tests/scenes/CrashLab.h"
#include "tests/scenes/LevelRig.h"
#include "tests/scenes/ProvingGround.h"
#include <cstdio>
#include <set>
#include <string>

namespace crumple::test {
namespace {

// Converts km/h to m/s by multiplication: 50 km/h becomes about 13.9 m/s. Speeds in these tests
// are held in m/s and turned back with 3.6 only for printing and for the km/h figures.
constexpr float kKph = 1.0f / 3.6f;

// The name is both the trace label and the object name the loaded car must carry.
struct FamilyCase {
    const char* name;
    const char* templatePath;
};

// The sedan is not listed here; the tests that need it as the first car or the yardstick name it
// themselves.
const FamilyCase kFamily[] = {
    {"Coupe", "templates/vehicles/coupe.json"},
    {"Pickup", "templates/vehicles/pickup.json"},
    {"Police", "templates/vehicles/police.json"},
};

// Full throttle away from the wall (towards -Z) until 100 m are covered, then full brakes.
TEST(VehicleFamily, EachDrivesAHundredMetresStraightAndStopsOnItsWheels) {
    for (const FamilyCase& c : kFamily) {
        SCOPED_TRACE(c.name);
        // A new lab for each car, so no dents, speed or control input carry over from the one
        // before.
        CrashLab lab(nullptr, c.templatePath);
        ASSERT_TRUE(lab.ok());
        EXPECT_EQ(lab.car->gameObject()->name, c.name);
        Rigidbody* body = lab.body();
        // Half a turn of yaw points the car towards -Z, so the distance driven is start.z minus
        // the present z. The 25 steps let it settle before the start is recorded; otherwise the
        // settling would count as travel.
        body->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
        lab.Step(25);
        const Vector3 start = lab.car->transform()->position();
        lab.control->values.Acceleration = 1.0f;
        int frames = 0;
        // The frame limit is tested first, so a car that needs all 1500 frames fails the check
        // below just like one that never arrives.
        for (; frames < 1500 && start.z - lab.car->transform()->position().z < 100.0f; ++frames)
            lab.Step();
        EXPECT_LT(frames, 1500) << "it never covered 100 m";
        // Read at the 100 m mark before the throttle is released, so it is the speed reached there
        // and not the most the car can do.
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
        // The car runs along Z, so x is the sideways drift. The end is taken after braking, which
        // means a pull to one side under the brakes counts too.
        EXPECT_LT(std::fabs(end.x - start.x), 2.0f) << "it wandered off a straight line";
        // The dot product of two unit vectors is the cosine of the tilt: 0.95 allows about 18
        // degrees.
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
        // The tolerance is in m/s, so the impact may lie about 5.4 km/h either side of 50.
        EXPECT_NEAR(r.impactSpeed, 50.0f * kKph, 1.5f);
        EXPECT_GE(r.dentMax, 0.1f) << "the body hardly dented";
        EXPECT_LE(r.dentMax, 0.6f);
        // Hanging and shed panels are added together, so one of either kind is enough.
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
    // An empty slot is listed as a word, so the comparison shows where it sits instead of
    // dereferencing null.
    for (const Ref<VehicleController>& v : B::GameSettings().AvailableVehicles)
        listed.push_back(v ? v->gameObject()->name : "(none)");
    EXPECT_EQ(listed, (std::vector<std::string>{"Sedan", "Coupe", "Pickup", "Police"}));
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    pg.Step(); // the controller binds the player's first car when it starts
    std::vector<std::string> seen;
    // Five rounds for four cars. Each round notes the current car before switching, so the fifth
    // entry shows that the step after Police wraps round to Sedan.
    for (int i = 0; i < 5; ++i) {
        seen.push_back(game->PlayerCar1 ? game->PlayerCar1->gameObject()->name : "(none)");
        game->SetNextCar();
        pg.Step();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sedan", "Coupe", "Pickup", "Police", "Sedan"}));
}

// The paint of a car's shell.
const Material* Paint(CarController* car) {
    // Only direct children are searched, and a Body without a mesh renderer is passed over.
    for (Transform* child : car->transform()->children())
        if (child->gameObject()->name == "Body")
            if (auto* renderer = child->gameObject()->GetComponent<MeshRenderer>())
                return renderer->sharedMaterial().get();
    return nullptr;
}

TEST(VehicleFamily, RivalsWearTheirOwnColoursAndThePoliceDriveThePoliceCar) {
    for (const char* level : {"Race1", "Race2", "Race3", "Pursuit1", "Pursuit2"}) {
        SCOPED_TRACE(level);
        LevelRig rig(level);
        ASSERT_TRUE(rig.ok());
        // Paints are compared by material pointer, not by colour value. The player's goes in
        // first, so a rival sharing it fails as well.
        std::set<const Material*> paints{Paint(rig.player())};
        int others = 0;
        for (CarController* car : FindObjectsOfType<CarController>()) {
            if (car == rig.player()) continue;
            ++others;
            const std::string& name = car->gameObject()->name;
            // A prefix match. These cars skip the paint check, so several of them may share one
            // paint.
            if (name.rfind("Police", 0) == 0) {
                EXPECT_NE(car->GetComponentInChildren<PoliceLightBar>(), nullptr) << name;
                continue;
            }
            EXPECT_TRUE(paints.insert(Paint(car)).second) << name << " wears another car's colour";
        }
        // Without this, a level with no other cars would pass having checked nothing.
        EXPECT_GT(others, 0);
    }
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

struct Figures {
    float zeroTo100 = 0.0f; // s
    float brake100 = 0.0f;  // m from 100 km/h to a stop
    float topSpeed = 0.0f;  // km/h on the 1.5 km straight
    float skidpadG = 0.0f;  // g held on the 50 m circle
};

// Takes all figures on one proving ground, placing the car afresh before the braking run. If the
// car cannot be driven, the failure is recorded and the figures stay zero.
Figures Measure(const char* name) {
    Figures f;
    ProvingGround pg;
    if (!pg.ok() || !pg.Drive(name)) {
        ADD_FAILURE() << "cannot drive the " << name;
        return f;
    }
    pg.Place({0.0f, 0.5f, 0.0f}, 0.0f);
    pg.control->values.Acceleration = 1.0f;
    f.zeroTo100 = pg.Run(30.0f, [&] { return pg.car->CurrentSpeed() >= 100.0f * kKph; });
    float top = 0.0f;
    // Carries on from the sprint with the throttle still held, and keeps the highest speed seen
    // rather than the one at the end of the straight.
    pg.Run(
        80.0f, [&] { return pg.position().z > ProvingGroundLayout::StraightLength; },
        [&] { top = std::max(top, pg.car->CurrentSpeed()); });
    f.topSpeed = top * 3.6f;
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    pg.AccelerateTo(100.0f * kKph);
    pg.control->Release();
    pg.control->values.BrakeReverse = 1.0f;
    // Taken before the first braked step, so the distance covers the whole stop.
    const Vector3 start = pg.position();
    pg.Run(10.0f, [&] { return pg.car->CurrentSpeed() < 0.3f; });
    f.brake100 = (pg.position() - start).magnitude();
    bool slid = false;
    f.skidpadG = pg.SkidpadLateral(slid) / 9.81f;
    return f;
}

// The figures written beside each template; each car must keep its character against the sedan's.
TEST(VehicleFamily, FiguresOnTheProvingGroundKeepEachCarsCharacter) {
    const char* names[] = {"Sedan", "Coupe", "Pickup", "Police"};
    Figures f[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = Measure(names[i]);
        std::printf(
            "[ measured ] %s: 0-100 km/h %.2f s, 100-0 km/h %.1f m, top speed %.0f km/h, skidpad %.2f g\n",
            names[i], f[i].zeroTo100, f[i].brake100, f[i].topSpeed, f[i].skidpadG);
    }
    // These names rely on the order of the names array above; change both together.
    const Figures &sedan = f[0], &coupe = f[1], &pickup = f[2], &police = f[3];
    EXPECT_LT(coupe.zeroTo100, sedan.zeroTo100) << "the coupe is the quick one";
    EXPECT_GT(coupe.topSpeed, sedan.topSpeed);
    EXPECT_GT(coupe.skidpadG, sedan.skidpadG);
    EXPECT_GT(pickup.zeroTo100, sedan.zeroTo100) << "the pickup is the heavy one";
    EXPECT_GT(pickup.brake100, sedan.brake100);
    EXPECT_GT(police.topSpeed, sedan.topSpeed) << "the police can catch a sedan on a straight";
    // Fixed limits for all four cars, the sedan included, since the comparisons above would still
    // hold if every car became slow together.
    for (const Figures& x : f) {
        EXPECT_LT(x.zeroTo100, 15.0f);
        EXPECT_LT(x.brake100, 60.0f);
        EXPECT_GT(x.skidpadG, 0.6f);
    }
}

} // namespace
} // namespace crumple::test
