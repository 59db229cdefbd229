// The sedan in the crash lab: scenarios that catch a car that dents too little or too much, sheds panels
// at the wrong speeds, pushes through what it hits, flies apart or cannot be repaired.
#include "tests/scenes/CrashLab.h"
#include "engine/render/MeshFilter.h"
#include <cstdio>

namespace crumple::test {
namespace {

constexpr float kKph = 1.0f / 3.6f;
using L = CrashLabLayout;

void Print(const char* what, const CrashResult& r) {
    std::printf(
        "[ measured ] %s: impact %.1f km/h, dent_max %.3f m (shell %.3f m, %.2f m wide), loose %d, off %d, "
        "engine %.2f, front z of shell %.2f and hull %.2f, fastest after %.1f m/s\n",
        what, r.impactSpeed * 3.6f, r.dentMax, r.shellDent, r.dentWidth, r.loose, r.off, r.engineHealth,
        r.shellFrontZ, r.hullFrontZ, r.fastestAfter);
}

// Whatever the speed: the shell stays on this side of the wall, nothing is flung off faster than the car
// arrived, and the car ends on its wheels.
void ExpectAWellBehavedCrash(const CrashResult& r) {
    // The hull is what collides; the drawn shell bends a little differently between the hull's corners.
    EXPECT_LE(r.hullFrontZ, L::WallFaceZ + 0.03f) << "the body pushed through the wall";
    EXPECT_LE(r.shellFrontZ, L::WallFaceZ + 0.12f) << "the drawn body reaches into the wall";
    EXPECT_LT(r.fastestAfter, r.impactSpeed + 1.0f) << "a part of the car was flung away";
    EXPECT_GT(r.upright, 0.9f);
}

struct WallCase {
    float kph;
    float minDent, maxDent; // m
    int minShed, maxShed;   // panels loose or off
    bool engineDamaged;
};

TEST(CrashLab, WallHitsDentAndShedPanelsByTheirSpeed) {
    const WallCase cases[] = {
        {20.0f, 0.01f, 0.08f, 0, 0, false}, // a small dent, nothing loose
        {50.0f, 0.15f, 0.40f, 1, 4, false}, // the front crumples, the hood or a bumper comes loose
        {90.0f, 0.30f, 1.60f, 2, 8, true},  // several panels, one can come off, the engine is hurt
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.kph);
        CrashLab lab;
        ASSERT_TRUE(lab.ok());
        CrashResult r = lab.Hit({0.0f, 0.0f, L::WallFaceZ}, 0.0f, c.kph * kKph);
        char what[32];
        std::snprintf(what, sizeof what, "%.0f km/h wall", c.kph);
        Print(what, r);
        EXPECT_NEAR(r.impactSpeed, c.kph * kKph, 1.5f) << "the run-up reached the speed";
        EXPECT_GE(r.dentMax, c.minDent);
        EXPECT_LE(r.dentMax, c.maxDent);
        EXPECT_GE(r.loose + r.off, c.minShed);
        EXPECT_LE(r.loose + r.off, c.maxShed);
        EXPECT_EQ(r.engineHealth < 1.0f, c.engineDamaged);
        if (c.kph == 50.0f) {
            const DetachableObject* hood = lab.Part("Hood");
            const DetachableObject* bumper = lab.Part("BumperFront");
            ASSERT_TRUE(hood && bumper);
            EXPECT_TRUE(hood->IsLoose() || bumper->IsLoose()) << "the hood or the front bumper hangs loose";
        }
        ExpectAWellBehavedCrash(r);
    }
}

TEST(CrashLab, APoleDentsNarrowerAndDeeperThanTheWall) {
    auto run = [](Vector3 target) {
        CrashLab lab;
        EXPECT_TRUE(lab.ok());
        return lab.ok() ? lab.Hit(target, 0.0f, 50.0f * kKph) : CrashResult{};
    };
    CrashResult wall = run({0.0f, 0.0f, L::WallFaceZ});
    CrashResult pole = run({L::Pole.x, 0.0f, L::Pole.z - 0.15f});
    Print("50 km/h wall", wall);
    Print("50 km/h pole", pole);
    // Width over which the shell is pushed in by 5 cm or more.
    EXPECT_LT(pole.dentWidth, wall.dentWidth * 0.7f);
    EXPECT_GT(pole.shellDent, wall.shellDent);
    EXPECT_GT(pole.dentMax, wall.dentMax);
}

TEST(CrashLab, ACarToCarSideHitDentsBothCars) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    ASSERT_NE(lab.parked, nullptr);
    auto* parkedDamage = lab.parked->GetComponent<VehicleDamageController>();
    ASSERT_NE(parkedDamage, nullptr);
    // The parked sedan stands across the lane: its side is 0.9 m before its centre.
    CrashResult r = lab.Hit({L::ParkedCar.x, 0.0f, L::ParkedCar.z - 0.9f}, 0.0f, 40.0f * kKph);
    float parkedDent = parkedDamage->MaxDentDistance();
    Print("40 km/h into the parked sedan's side", r);
    std::printf("[ measured ] the parked sedan: dent_max %.3f m\n", parkedDent);
    EXPECT_GT(r.dentMax, 0.03f);
    EXPECT_GT(parkedDent, 0.03f);
    EXPECT_LT(r.fastestAfter, r.impactSpeed + 1.0f);
}

// Every vertex of every deformable mesh (the working copy and what the mesh shows) equals the undamaged one
// exactly, and every panel is fixed at its place.
void ExpectFullyRepaired(const CrashLab& lab) {
    for (const DamageMeshData& record : lab.damage->DamageableMeshes()) {
        SCOPED_TRACE(record.Transform->gameObject()->name);
        ASSERT_EQ(record.Verts.size(), record.InitialVerts.size());
        EXPECT_TRUE(record.Verts == record.InitialVerts);
        EXPECT_TRUE(record.Mesh->vertices() == record.InitialVerts);
    }
    for (const Ref<DetachableObject>& part : lab.damage->DetachableObjects()) {
        SCOPED_TRACE(part->name());
        EXPECT_FALSE(part->IsLoose());
        EXPECT_FALSE(part->IsDetached());
        EXPECT_EQ(part->transform()->parent(), lab.car->transform());
        EXPECT_TRUE(part->transform()->localPosition() == part->InitialPos());
    }
    EXPECT_FLOAT_EQ(lab.body()->mass(), lab.damage->InitialMass());
    EXPECT_EQ(lab.car->EngineHealth(), 1.0f);
}

TEST(CrashLab, RepairBringsEveryVertexAndPanelBackAtOnceOrSmoothly) {
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "at once");
        CrashLab lab;
        ASSERT_TRUE(lab.ok());
        lab.damage->SmoothMeshRestore = smooth;
        CrashResult r = lab.Hit({0.0f, 0.0f, L::WallFaceZ}, 0.0f, 90.0f * kKph, 12.0f, 1.5f);
        ASSERT_GT(r.dentMax, 0.1f);
        ASSERT_GT(r.loose + r.off, 0);
        // Backed off the wall first: the repaired shape put back inside the wall would be pushed out of it,
        // and that push dents it again.
        lab.body()->SetPosition(lab.body()->position() - Vector3::forward() * 2.0f);
        lab.car->RestoreVehicle();
        lab.Step(smooth ? 100 : 1);
        EXPECT_FALSE(lab.damage->IsRestoring());
        ExpectFullyRepaired(lab);
        // And it still drives.
        lab.control->values.Acceleration = 0.0f;
        lab.control->values.BrakeReverse = 1.0f;
        lab.Step(100);
        EXPECT_GT(lab.car->CurrentSpeed(), 2.0f) << "reverses away from the wall after the repair";
    }
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

TEST(CrashLab, TheRampRollsACarThatTakesItAtSpeedWithOneSide) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    lab.body()->SetPosition({45.0f, 0.02f, 10.0f});
    lab.body()->SetRotation(Quaternion::identity());
    lab.Step(25);
    lab.body()->SetVelocity(Vector3::forward() * (70.0f / 3.6f));
    float leastUpright = 1.0f;
    for (int i = 0; i < 200; ++i) {
        lab.control->values.Acceleration = 1.0f;
        lab.Step();
        leastUpright = std::min(leastUpright, Vector3::Dot(lab.car->transform()->up(), Vector3::up()));
    }
    std::printf("[ measured ] ramp at 70 km/h: the car's up axis came down to %.2f of vertical\n",
                leastUpright);
    EXPECT_LT(leastUpright, 0.0f) << "the car went past its side";
}

} // namespace
} // namespace crumple::test
