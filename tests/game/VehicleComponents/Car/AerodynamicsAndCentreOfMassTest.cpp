// The two rigid-body helpers of a car: speed-dependent aerodynamic force and the fixed centre of mass.
#include "engine/core/Log.h"
#include "game/Scripts/GamePlay/SetCOMRB.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/AerodynamicForce.h"
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(AerodynamicForce, GrowsWithSpeedUpToMaxSpeedAlongTheObjectsAxes) {
    AerodynamicForce* aero = nullptr;
    CarRigOptions o;
    o.configure = [&](CarController& car) {
        GameObject* go = car.gameObject()->scene()->CreateGameObject("Aero", car.transform());
        aero = go->AddComponent<AerodynamicForce>();
        aero->MaxForvardForce = -300.0f;
    };
    CarRig rig(o);
    rig.Step();
    ASSERT_EQ(aero->Vehicle.get(), rig.car);
    // Defaults: 1000 N of down-force at 100 m/s, half of it at 50 m/s, none standing.
    EXPECT_NEAR(aero->ForceAt(0.0f).magnitude(), 0.0f, 1e-4f);
    Vector3 half = aero->ForceAt(50.0f);
    EXPECT_NEAR(half.y, -500.0f, 0.5f);
    EXPECT_NEAR(half.z, -150.0f, 0.5f);
    EXPECT_NEAR(aero->ForceAt(150.0f).y, -1000.0f, 0.5f) << "clamped at MaxSpeed";
    // Turned with the car: a car heading along +X feels the drag along -X.
    rig.car->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    EXPECT_NEAR(aero->ForceAt(100.0f).x, -300.0f, 0.5f);
}

TEST(AerodynamicForce, WithoutAVehicleLogsAndRemovesItself) {
    Engine engine;
    LogCapture log;
    GameObject* go = engine.activeScene().CreateGameObject("Kite");
    auto* aero = go->AddComponent<AerodynamicForce>();
    Ref<AerodynamicForce> handle(aero);
    engine.Step(0.02f);
    EXPECT_TRUE(log.Contains("VehicleController not found", LogLevel::Error));
    EXPECT_FALSE(handle);
}

TEST(SetCOMRB, FixesTheBodysCentreOfMass) {
    SetCOMRB* marker = nullptr;
    CarRigOptions o;
    o.configure = [&](CarController& car) {
        marker = car.gameObject()->AddComponent<SetCOMRB>();
        marker->ComPos = {0.0f, -0.2f, 0.4f};
    };
    CarRig rig(o);
    rig.Step();
    EXPECT_TRUE(rig.body->centerOfMass() == Vector3(0.0f, -0.2f, 0.4f))
        << "overrides the vehicle's COM marker";
}

TEST(SetCOMRB, WithoutARigidBodyLogsAndRemovesItself) {
    Engine engine;
    LogCapture log;
    GameObject* go = engine.activeScene().CreateGameObject("Crate");
    Ref<SetCOMRB> handle(go->AddComponent<SetCOMRB>());
    engine.Step(0.02f);
    EXPECT_TRUE(log.Contains("[Crate.SetCOMRB]", LogLevel::Error));
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace crumple::test
