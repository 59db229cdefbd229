// The authored test vehicle in a small level: it stands on its wheels, grips differently on asphalt and
// sand, gets back on its wheels after a roll-over, and loses and regains a wheel. The level has no ground
// detection of its own, so the settings' default surface table is created for it.
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "game/Scripts/GamePlay/GroundDetection/ObjectGroundEntity.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Seconds per simulated frame, 50 frames to the second.
constexpr float Step = 0.02f;
// Relative to the assets folder that the fixture's AssetDatabase is opened on.
constexpr const char* TestVehiclePath = "templates/vehicles/TestVehicle.json";

// Each test gets a fresh level with two parallel strips, asphalt at x = 0 and sand at x = 12.
// Tests spawn cars onto them, advance time with Run or their own loop, and read the state of the
// car and its wheels.
class TestVehicleScene : public ::testing::Test {
protected:
    TestVehicleScene() {
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
        // The strips are 10 m wide, so asphalt covers x from -5 to 5 and sand from 7 to 17. The 2
        // m gap keeps a car from touching both.
        Strip("AsphaltStrip", 0, GroundType::Asphalt);
        Strip("SandStrip", 12, GroundType::Sand);
        GameObject* camera = engine.activeScene().CreateGameObject("Main Camera");
        camera->tag = "MainCamera";
        // Between the strips and behind the cars' starting places, looking along +z and slightly
        // down, so the visibility check has a camera that sees them.
        camera->transform()->SetPosition({6, 6, -20});
        camera->transform()->SetForward(Vector3(0, -0.2f, 1));
        camera->AddComponent<Camera>();
    }

    // A long static strip of one surface along +z.
    void Strip(const char* name, float x, GroundType type) {
        GameObject* o = engine.activeScene().CreateGameObject(name);
        o->transform()->SetPosition({x, 0, 40});
        MeshPtr plane = MeshFactory::Plane(10, 120, 2, 12);
        // The mesh holds unsigned indices while the collider is given signed ones, so they are
        // copied over.
        const std::vector<uint32_t> indices = plane->triangles();
        std::vector<int> triangles(indices.begin(), indices.end());
        o->AddComponent<MeshCollider>()->SetMesh(plane->vertices(), triangles);
        o->AddComponent<ObjectGroundEntity>()->GroundType = type;
    }

    // Returns null when the template can't be loaded, so callers check before use. Each call makes
    // its own instance, which lets two cars stand in the level together.
    VehicleController* Spawn(Vector3 position) {
        GameObject* prefab = assets.LoadTemplate(TestVehiclePath);
        if (!prefab) return nullptr;
        return Instantiate(*prefab, position, Quaternion::identity())->GetComponent<VehicleController>();
    }

    void Run(float seconds) {
        // Half a step is added before truncation so that a quotient slightly below a whole number
        // isn't cut down: 0.2 s gives 10 steps even if the division comes out as 9.9999.
        for (int i = 0; i < static_cast<int>(seconds / Step + 0.5f); ++i)
            engine.Step(Step);
    }

    // Empty wheel slots are skipped. The tests call this again before every step for as long as
    // they brake.
    static void BrakeAll(VehicleController* vehicle, float amount) {
        for (auto& wheel : vehicle->Wheels)
            if (wheel) wheel->SetBrakeTorque(amount);
    }

    // Declared first so that it already listens while the database and the engine are built, and
    // is destroyed after both. The engine goes before the assets it was loaded from.
    LogCapture log;
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
};

TEST_F(TestVehicleScene, LoadsStandsOnItsWheelsAndGetsTheSurfaceTableFromTheSettings) {
    VehicleController* car = Spawn({0, 0.2f, 0});
    ASSERT_NE(car, nullptr);
    VehicleController* other = Spawn({12, 0.2f, 0});
    ASSERT_NE(other, nullptr);
    // (Other templates the settings name may report their own problems; this level's files must not.)
    for (const LogLine& line : log.lines()) {
        EXPECT_EQ(line.text.find("TestVehicle"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("GroundDetection.json"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Wheel"), std::string::npos) << line.text;
    }
    ASSERT_EQ(car->Wheels.size(), 4u);
    ASSERT_NE(GroundDetection::Instance(), nullptr);
    // Two cars are in the level, but the surface table must have been created exactly once.
    int created = 0;
    for (const LogLine& line : log.lines())
        created += line.text == "GroundDetection has been created";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(car->RB()->mass(), 1500);

    Run(2.0f);
    EXPECT_TRUE(car->VehicleIsGrounded());
    EXPECT_LT(car->CurrentSpeed(), 0.05f);
    // A dot product of 0.999 allows about 2.6 degrees of tilt.
    EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up()), 0.999f);
    EXPECT_TRUE(car->VehicleIsVisible());
    for (auto& wheel : car->Wheels) {
        ASSERT_TRUE(wheel->IsGrounded()) << wheel->name();
        EXPECT_GT(wheel->SuspensionPos(), 0.2f) << wheel->name();
        EXPECT_LT(wheel->SuspensionPos(), 0.8f) << wheel->name();
        // The visual sits where the collider puts the wheel.
        EXPECT_LT(Vector3::Distance(wheel->WheelView->position(), wheel->Position()), 0.01f) << wheel->name();
    }
    EXPECT_EQ(car->Wheels[0]->CurrentGroundConfig()->GroundType, GroundType::Asphalt);
    EXPECT_EQ(other->Wheels[0]->CurrentGroundConfig()->GroundType, GroundType::Sand);
    // The surface must reach the tyres as well as the lookup: sand has to lower the wheel's
    // stiffness.
    EXPECT_LT(other->Wheels[0]->GroundStiffness(), car->Wheels[0]->GroundStiffness());
}

TEST_F(TestVehicleScene, StopsShorterOnAsphaltThanOnSand) {
    VehicleController* onAsphalt = Spawn({0, 0.2f, 0});
    VehicleController* onSand = Spawn({12, 0.2f, 0});
    ASSERT_TRUE(onAsphalt && onSand);
    // Both cars settle on their suspension first, so they begin braking from the same state.
    Run(1.0f);
    for (VehicleController* car : {onAsphalt, onSand})
        car->RB()->SetVelocity({0, 0, 15});
    // Taken after the speed is set and before the first braked step, so the distance covers the
    // whole stop.
    const float startAsphalt = onAsphalt->transform()->position().z;
    const float startSand = onSand->transform()->position().z;
    for (int i = 0; i < 300; ++i) {
        BrakeAll(onAsphalt, 1);
        BrakeAll(onSand, 1);
        engine.Step(Step);
    }
    EXPECT_LT(onAsphalt->CurrentSpeed(), 0.2f);
    EXPECT_LT(onSand->CurrentSpeed(), 0.2f);
    const float asphaltDistance = onAsphalt->transform()->position().z - startAsphalt;
    const float sandDistance = onSand->transform()->position().z - startSand;
    // Stopping from 15 m/s within 5 m would take 22.5 m/s², more than twice gravity, so a shorter
    // stop means the car was not really braking on its tyres.
    EXPECT_GT(asphaltDistance, 5.0f);
    EXPECT_GT(sandDistance, asphaltDistance * 1.4f);
    // Both went straight.
    EXPECT_NEAR(onAsphalt->transform()->position().x, 0, 0.5f);
    EXPECT_NEAR(onSand->transform()->position().x, 12, 0.5f);
}

TEST_F(TestVehicleScene, ARolledOverCarIsResetOntoItsWheels) {
    VehicleController* car = Spawn({0, 0.2f, 0});
    ASSERT_NE(car, nullptr);
    Run(0.5f);
    // Rolled by 180 degrees but with a heading of 20, which the reset is expected to keep.
    car->transform()->SetPositionAndRotation({0, 1.2f, 10}, Quaternion::Euler(0, 20, 180));
    Run(1.5f);
    ASSERT_LT(Vector3::Dot(car->transform()->up(), Vector3::up()), -0.9f); // lying on its roof
    ASSERT_FALSE(car->VehicleIsGrounded());
    // A copy from before the reset, to measure the lift against.
    const Vector3 lying = car->transform()->position();
    car->ResetVehicle();
    // Checked before any step runs, so gravity hasn't yet changed the 2 m lift.
    EXPECT_NEAR(car->transform()->position().y, lying.y + 2, 1e-3f);
    // Falling 2 m takes about 0.64 s, which leaves well over a second to settle.
    Run(2.5f);
    EXPECT_TRUE(car->VehicleIsGrounded());
    EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up()), 0.99f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 20, 1.0f);
    EXPECT_LT(car->CurrentSpeed(), 0.1f);
}

TEST_F(TestVehicleScene, AKilledWheelFallsOffAndIsRestored) {
    VehicleController* car = Spawn({0, 0.2f, 0});
    ASSERT_NE(car, nullptr);
    Run(1.0f);
    // The speed is for the loose wheel, which has to roll away from the car once it is off.
    car->RB()->SetVelocity({0, 0, 6});
    Run(0.2f);
    Wheel* wheel = car->Wheels[1].get();
    // Kept separately because Kill detaches the visual from the wheel, and the test follows it on
    // its own.
    Transform* view = wheel->WheelView.get();
    wheel->Kill();
    ASSERT_EQ(view->parent(), nullptr);
    // Like Run, but with the brakes applied again before each step.
    auto brakeFor = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Step + 0.5f); ++i) {
            BrakeAll(car, 1);
            engine.Step(Step);
        }
    };
    brakeFor(2.0f);
    // The loose wheel rolled on and lies on the ground; the car stopped, tipped onto the bare corner.
    EXPECT_NE(view->gameObject()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_LT(view->position().y, 0.45f);
    // Over a metre from its hub, so the wheel has really left and is not just unparented in place.
    EXPECT_GT(Vector3::Distance(view->position(), wheel->transform()->position()), 1.0f);
    EXPECT_FALSE(wheel->IsGrounded());
    EXPECT_FALSE(car->Wheels[1]->IsGrounded());
    // A car tipped onto the bare corner needs just two more wheels to rest on, so wheel 2 is left
    // unchecked.
    for (int i : {0, 3})
        EXPECT_TRUE(car->Wheels[i]->IsGrounded()) << i;
    EXPECT_LT(wheel->transform()->position().y, car->Wheels[0]->transform()->position().y - 0.05f);
    EXPECT_LT(car->CurrentSpeed(), 0.3f);

    // Restoring has to undo every effect of Kill: the parent, the added Rigidbody, the contact
    // with the ground and the health.
    wheel->RestoreObject();
    brakeFor(2.0f);
    EXPECT_EQ(view->parent(), wheel->transform());
    EXPECT_EQ(view->gameObject()->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(wheel->IsGrounded());
    EXPECT_LT(Vector3::Distance(view->position(), wheel->Position()), 0.01f);
    // The hub was more than 5 cm below that of wheel 0 and must now be within 3 cm of it, so the
    // car stands level again.
    EXPECT_NEAR(wheel->transform()->position().y, car->Wheels[0]->transform()->position().y, 0.03f);
    EXPECT_EQ(wheel->HealthPercent(), 1);
}

} // namespace
} // namespace crumple::test
