// The vehicle body: measured bounds and the AI detection box, velocity angle and direction, grounding,
// throttled visibility, reset, restore without a damage controller and the collision events.
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/render/GlBackend.h"
#include "engine/scene/Time.h"
#include "fixtures/VehicleTestWorld.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// The log is constructed after the world, so it holds what is reported during the test body and
// not during the building of the world.
class VehicleFixture : public ::testing::Test {
protected:
    VehicleTestWorld world;
    LogCapture log;
};

TEST_F(VehicleFixture, MeasuresBoundsInItsOwnAxesAndCreatesTheAiDetectionBox) {
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    GameObject* prefab = world.BuildTemplate();
    // Spawned turned and tilted: the measurement still runs along the vehicle's own axes.
    Quaternion pose = Quaternion::Euler(10, 60, 0);
    // At 60 degrees of yaw, a box along the world axes around a plain 4 by 1.85 m shape would
    // measure about 4.39 m across and 3.60 m along, so the sizes below tell the two methods apart.
    VehicleController* vehicle = world.Spawn(*prefab, {5, 3, 5}, pose);

    EXPECT_NEAR(vehicle->Bounds().size().z, 4.0f, 1e-3f);
    EXPECT_NEAR(vehicle->Bounds().size().x, 1.85f, 1e-3f); // wheel tyres stick out beyond the body
    EXPECT_NEAR(vehicle->Bounds().center.z, 0.0f, 1e-3f);
    EXPECT_NEAR(vehicle->Size(), 4.0f, 1e-3f);
    // The measurement must leave the spawn rotation as it was, even if it turns the vehicle while
    // working.
    EXPECT_EQ(vehicle->transform()->rotation(), pose);
    ASSERT_NE(vehicle->RB(), nullptr);
    EXPECT_EQ(vehicle->RB()->centerOfMass(), Vector3(0, 0.45f, 0.1f));

    Transform* detector = vehicle->transform()->Find(VehicleController::AiDetectionColliderName);
    ASSERT_NE(detector, nullptr);
    // The detector sits at the vehicle's origin and carries the offset in its collider's centre,
    // which is why that centre can be compared directly with the measured bounds.
    EXPECT_EQ(detector->localPosition(), Vector3::zero());
    auto* box = detector->gameObject()->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // A trigger reports overlaps without pushing; a solid box of this size would act as a second
    // body around the car.
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), vehicle->Bounds().size());
    EXPECT_EQ(box->center(), vehicle->Bounds().center);
}

TEST_F(VehicleFixture, EmptyBaseViewsBecomeTheLargestRendererAndAuthoredOnesAreKept) {
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    GameObject* prefab = world.BuildTemplate();
    VehicleController* automatic = world.Spawn(*prefab, {0, 1, 0});
    ASSERT_EQ(automatic->BaseViews.size(), 1u);
    EXPECT_EQ(automatic->BaseViews[0]->name(), "Body");

    auto* authored =
        prefab->transform()->Find("WheelFL/WheelFLView")->gameObject()->GetComponent<MeshRenderer>();
    // The prefab is changed after the first spawn, so the automatic vehicle keeps its own result
    // and one prefab serves both halves of the test.
    prefab->GetComponent<VehicleController>()->BaseViews = {Ref<MeshRenderer>(authored)};
    VehicleController* kept = world.Spawn(*prefab, {10, 1, 0});
    ASSERT_EQ(kept->BaseViews.size(), 1u);
    EXPECT_EQ(kept->BaseViews[0]->name(), "WheelFLView");
    // The prefab's wheel view has the same name as the copy's, so the name alone proves little:
    // the reference must point into the spawned vehicle and not back to the prefab.
    EXPECT_TRUE(kept->BaseViews[0]->transform()->IsChildOf(kept->transform()));
}

// The angle and direction are read from the body's velocity at the start of each physics step.
TEST_F(VehicleFixture, VelocityAngleAndDirectionAtTheirThresholds) {
    VehicleController* vehicle = world.StandardVehicle();
    vehicle->RB()->SetUseGravity(false);
    struct Case {
        const char* name;
        Vector3 localVelocity;
        float angle;
        int direction;
    };
    // The pairs bracket the limits: the angle stays 0 at 0.099 m/s and is read at 0.11, while the
    // direction stays 0 at 0.99 m/s and is set at 1. Falling counts towards the speed but gives no
    // angle, hence direction 1 at angle 0. That case must stay last, because the check of the
    // previous angle after the loop relies on it.
    const Case cases[] = {
        {"creeping sideways", {0.099f, 0, 0}, 0, 0},
        {"just above the angle threshold", {0, 0, -0.11f}, 180, 0},
        {"sliding right", {5, 0, 0}, 90, -1},
        {"sliding left", {-5, 0, 0}, -90, -1},
        {"reversing", {0, 0, -5}, 180, -1},
        {"forward-right", {3, 0, 3}, 45, 1},
        {"exactly 1 m/s", {0, 0, 1}, 0, 1},
        {"just below 1 m/s", {0, 0, 0.99f}, 0, 0},
        {"falling straight down", {0, -4, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        vehicle->RB()->SetVelocity(vehicle->transform()->TransformDirection(c.localVelocity));
        // Called directly instead of running the world, so physics cannot change the velocity
        // between setting it and reading it.
        vehicle->FixedUpdate();
        // Size and sign are checked apart, so straight backwards has to read +180: a result of
        // -180 passes this check and fails the next.
        EXPECT_NEAR(std::fabs(vehicle->VelocityAngle()), std::fabs(c.angle), 1e-3f) << c.name;
        EXPECT_EQ(vehicle->VelocityAngle() < 0, c.angle < 0) << c.name;
        EXPECT_EQ(vehicle->VehicleDirection(), c.direction) << c.name;
        EXPECT_NEAR(vehicle->CurrentSpeed(), c.localVelocity.magnitude(), 1e-4f) << c.name;
    }
    // Turned: the angle is taken in the vehicle's own frame.
    vehicle->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    vehicle->RB()->SetVelocity({0, 0, -5}); // world backwards is the turned vehicle's right
    vehicle->FixedUpdate();
    EXPECT_NEAR(vehicle->VelocityAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(vehicle->PrevVelocityAngle(), 0.0f, 1e-4f); // the "falling" case
    vehicle->RB()->SetVelocity(vehicle->transform()->TransformDirection({5, 0, 0}));
    vehicle->FixedUpdate();
    // With the velocity unchanged, the previous angle settles on the current one, so a steady
    // slide shows no difference between the two.
    vehicle->FixedUpdate();
    EXPECT_NEAR(vehicle->PrevVelocityAngle(), 90.0f, 1e-3f);
}

TEST_F(VehicleFixture, StandsOnItsWheelsAndIsAirborneWhenLifted) {
    VehicleController* vehicle = world.StandardVehicle();
    EXPECT_FALSE(vehicle->VehicleIsGrounded()); // nothing measured before the first step
    // Long enough for the drop onto the suspension to die down, which the speed check below needs.
    world.Run(1.5f);
    EXPECT_TRUE(vehicle->VehicleIsGrounded());
    EXPECT_LT(vehicle->CurrentSpeed(), 0.1f);
    for (Wheel* wheel : VehicleTestWorld::WheelsOf(vehicle))
        EXPECT_TRUE(wheel->IsGrounded()) << wheel->name();

    vehicle->RB()->SetUseGravity(false);
    vehicle->transform()->SetPosition(vehicle->transform()->position() + Vector3(0, 5, 0));
    // Grounding is measured while the world steps, so the lift shows only after a short run;
    // without gravity the car stays up during it.
    world.Run(0.1f);
    EXPECT_FALSE(vehicle->VehicleIsGrounded());
}

// A headless run culls nothing, so the answer is worked out from the car's own renderers when asked; it
// must match what a drawn run (whose back-end culls every frame) says, for a car in view and out of it.
TEST(VehicleVisibility, SameAnswerHeadlessAndDrawn) {
    auto answers = [](std::unique_ptr<RenderBackend> backend) {
        VehicleTestWorld world(std::move(backend));
        VehicleController* vehicle = world.StandardVehicle();
        Camera* camera = FindObjectOfType<Camera>();
        std::vector<bool> seen;
        world.Run(0.6f);
        seen.push_back(vehicle->VehicleIsVisible()); // in view
        camera->transform()->SetPosition({0, 1, -30});
        camera->transform()->SetForward({0, 0, -1});
        world.Run(0.6f);
        seen.push_back(vehicle->VehicleIsVisible()); // behind the camera
        camera->transform()->SetForward({0, 0, 1});
        world.Run(0.6f);
        seen.push_back(vehicle->VehicleIsVisible()); // far ahead, in view again
        return seen;
    };
    const std::vector<bool> expected{true, false, true};
    EXPECT_EQ(answers(nullptr), expected) << "headless";
    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.hidden = true;
    options.vsync = false;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    EXPECT_EQ(answers(std::move(gl)), expected) << "drawn";
}

TEST_F(VehicleFixture, VisibilityIsComputedAtMostEveryHalfSecondOfGameTime) {
    VehicleController* vehicle = world.StandardVehicle();
    Camera* camera = FindObjectOfType<Camera>();
    // Nothing is computed during the first half second, even with the vehicle in view.
    world.Run(0.4f);
    EXPECT_FALSE(vehicle->VehicleIsVisible());
    // This brings the clock to 0.6 s, past the first check at about 0.5 s. The next one is due at
    // about 1.0 s.
    world.Run(0.2f);
    EXPECT_TRUE(vehicle->VehicleIsVisible());

    // Looking away: the cached answer holds until the next check is due.
    camera->transform()->SetForward({0, 0, -1});
    // The vehicle is near the origin, so a camera at z = -30 that faces -z has it directly behind.
    camera->transform()->SetPosition({0, 1, -30});
    world.Run(0.1f);
    EXPECT_TRUE(vehicle->VehicleIsVisible());

    // Paused game time: no check is ever due.
    Time::SetTimeScale(0.0f);
    // At time scale 0 these two seconds add nothing to game time, so the clock stays at about 0.7
    // s and the check due at 1.0 s does not come.
    world.Run(2.0f);
    EXPECT_TRUE(vehicle->VehicleIsVisible());
    // The scale is shared by the whole process, so it must go back to 1 for the tests that follow
    // as well as for the run below, which takes the clock to about 1.3 s.
    Time::SetTimeScale(1.0f);
    world.Run(0.6f);
    EXPECT_FALSE(vehicle->VehicleIsVisible());
}

TEST_F(VehicleFixture, ResetPutsAnOverturnedVehicleUprightTwoMetresHigherWithItsHeading) {
    VehicleController* vehicle = world.StandardVehicle();
    world.Run(0.5f);
    std::vector<std::string> events;
    Vector3 poseSeenBefore;
    // The position is recorded inside the callback, because only that shows that the event is
    // raised before the vehicle is moved.
    vehicle->BeforeResetVehicleAction.Add([&] {
        events.push_back("before");
        poseSeenBefore = vehicle->transform()->position();
    });
    vehicle->AfterResetVehicleAction.Add([&] { events.push_back("after"); });

    const Vector3 lyingAt{3, 0.8f, 4};
    // Rolled by 180 degrees at a heading of 30: the reset has to drop the roll and keep the
    // heading.
    vehicle->transform()->SetPositionAndRotation(lyingAt, Quaternion::Euler(0, 30, 180));
    // Both velocities start non-zero so that clearing them can be seen. No step runs before the
    // checks, which is why exact comparison works.
    vehicle->RB()->SetVelocity({1, 2, 3});
    vehicle->RB()->SetAngularVelocity({0.5f, 0, 1});
    vehicle->ResetVehicle();

    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(poseSeenBefore, lyingAt);
    EXPECT_EQ(vehicle->transform()->position(), lyingAt + Vector3(0, 2, 0));
    EXPECT_EQ(vehicle->transform()->rotation(), Quaternion::Euler(0, 30, 0));
    EXPECT_EQ(vehicle->RB()->velocity(), Vector3::zero());
    EXPECT_EQ(vehicle->RB()->angularVelocity(), Vector3::zero());

    // A second reset at once is not refused and starts from the present height: 0.8 m became 2.8 m
    // and now becomes 4.8 m.
    vehicle->ResetVehicle();
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(vehicle->transform()->position(), lyingAt + Vector3(0, 4, 0));

    // It lands back on its wheels.
    world.Run(2.5f);
    // A free fall from 4.8 m takes about 1 s under normal gravity, which leaves the rest of the
    // 2.5 s for settling.
    EXPECT_TRUE(vehicle->VehicleIsGrounded());
    // A dot product above 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(Vector3::Dot(vehicle->transform()->up(), Vector3::up()), 0.99f);
}

TEST_F(VehicleFixture, RestoreWithoutDamageControllerLogsAndChangesNothing) {
    VehicleController* vehicle = world.StandardVehicle();
    Vector3 before = vehicle->transform()->position();
    // The standard vehicle is used here without a damage controller, so the call has to stop at
    // the error and leave the pose alone.
    vehicle->RestoreVehicle();
    EXPECT_TRUE(log.Contains("VehicleDamageController component not found", LogLevel::Error));
    EXPECT_EQ(vehicle->transform()->position(), before);
}

TEST_F(VehicleFixture, ContactsRaiseTheCollisionEventsWithTheVehicle) {
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    world.Pad("Ground", {0, 0, 0}, {40, 40});
    // A block under the middle of the car, higher than its ground clearance.
    GameObject* block = world.engine.activeScene().CreateGameObject("Block");
    block->transform()->SetPosition({0, 0.5f, 0});
    block->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // The block's top is at y = 1 m, and the car is spawned at 1.2 m to drop onto it. The handlers
    // are added before the world runs, so the first contact is not missed.
    VehicleController* vehicle = world.Spawn(*world.BuildTemplate(), {0, 1.2f, 0});
    int begins = 0, stays = 0;
    VehicleController* reported = nullptr;
    std::string other;
    vehicle->CollisionAction.Add([&](VehicleController* v, const Collision& c) {
        ++begins;
        reported = v;
        other = c.collider ? c.collider->name() : "";
    });
    vehicle->CollisionStayAction.Add([&](VehicleController*, const Collision&) { ++stays; });
    world.Run(1.5f);
    EXPECT_GE(begins, 1);
    EXPECT_EQ(reported, vehicle);
    // The name is overwritten by each new collision, so this checks the last one to begin.
    EXPECT_EQ(other, "Block");
    EXPECT_GT(stays, 5);
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// Authoring mistakes are reported with the object's name; the level keeps running without them.
TEST_F(VehicleFixture, AuthoringMistakesAreReportedAndTheRestKeepsWorking) {
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    world.Pad("Ground", {0, 0, 0}, {40, 40});
    GameObject* prefab = world.BuildTemplate();
    prefab->GetComponent<VehicleController>()->COM = nullptr;
    Wheel* frontLeft = prefab->transform()->Find("WheelFL")->gameObject()->GetComponent<Wheel>();
    frontLeft->WheelView = nullptr;
    frontLeft->WheelHub = nullptr;
    // Removed immediately, because a deferred destroy would leave the collider on the prefab when
    // the vehicle is copied from it.
    DestroyImmediate(prefab->transform()->Find("WheelFR")->gameObject()->GetComponent<WheelCollider>());
    VehicleController* vehicle = world.Spawn(*prefab, {0, 0.1f, 0});
    EXPECT_TRUE(log.Contains("[TestVehicle] VehicleController without COM", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[WheelFL] Wheel without WheelView", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[WheelFR] Wheel without WheelCollider", LogLevel::Error));

    world.Run(1.0f);
    // The test relies on the order of the list: index 0 is WheelFL, without view and hub, and
    // index 1 is WheelFR, without a collider.
    Wheel* viewless = vehicle->Wheels[0].get();
    Wheel* colliderless = vehicle->Wheels[1].get();
    EXPECT_TRUE(viewless->IsGrounded());
    EXPECT_FALSE(colliderless->IsGrounded());
    EXPECT_FALSE(colliderless->enabled());
    // The vehicle counts as grounded although one wheel never does, so the wheels that still work
    // are enough.
    EXPECT_TRUE(vehicle->VehicleIsGrounded());
    // Damage, death and repair of the broken wheels do nothing worse than change their health.
    viewless->Kill();
    colliderless->Kill();
    world.Run(0.1f);
    viewless->RestoreObject();
    colliderless->RestoreObject();
    // Both setters are called on the wheel that has no collider to pass the value to, and must
    // simply return.
    colliderless->SetBrakeTorque(1);
    colliderless->SetSteerAngle(10);
    world.Run(0.1f);
    EXPECT_EQ(viewless->Health, 100);
    EXPECT_EQ(colliderless->RPM(), 0);
}

} // namespace
} // namespace crumple::test
