// The cabin's speed needle on the real sedan: its angle for a speed, frozen once the dashboard is dead,
// moving again after a repair; a dashboard outside any car removes itself.
#include "game/Scripts/GamePlay/VehicleComponents/DashboardInsideCar.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(DashboardInsideCar, TheSpeedNeedleFollowsTheCarUntilTheDashboardDies) {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>())->SetGravity(Vector3::zero());
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    GameObject* car = Instantiate(*assets.LoadTemplate("templates/vehicles/sedan.json"));
    auto* body = car->GetComponent<Rigidbody>();
    auto* dash = car->GetComponentInChildren<DashboardInsideCar>();
    ASSERT_TRUE(body && dash && dash->SpeedArrow);
    // The defaults: 0..280 m/s over 30..240 degrees.
    dash->MaxSpeed = 280.0f;
    dash->MinSpeedAngle = 30.0f;
    dash->MaxSpeedAngle = 240.0f;
    auto driveAt = [&](float speed) {
        for (int i = 0; i < 3; ++i) {
            body->SetVelocity(Vector3::forward() * speed);
            engine.Step(0.02f);
        }
    };
    auto expectAt = [&](float degrees) {
        Quaternion want = Quaternion::AngleAxis(degrees, Vector3::forward());
        EXPECT_LT(Quaternion::Angle(want, dash->SpeedArrow->localRotation()), 0.05f) << degrees;
    };
    driveAt(140.0f);
    expectAt(135.0f);
    driveAt(300.0f);
    expectAt(240.0f);
    dash->Kill();
    driveAt(50.0f);
    expectAt(240.0f); // frozen where it was
    dash->RestoreObject();
    driveAt(140.0f);
    expectAt(135.0f);
}

TEST(DashboardInsideCar, OneOutsideAnyCarRemovesItself) {
    Engine engine;
    LogCapture log;
    GameObject* lone = engine.activeScene().CreateGameObject("LoneDashboard");
    lone->AddComponent<DashboardInsideCar>();
    Ref<GameObject> handle(lone);
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_TRUE(log.Contains("Car in parent not found", LogLevel::Error));
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace crumple::test
