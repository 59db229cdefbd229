// The wheel: commands, the brake ramp, stiffness from the surface and slip, suspension travel, tyre
// temperature, the airborne state, anti-roll, visual damage, falling off and being put back.
#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "fixtures/VehicleTestWorld.h"
#include "game/Scripts/GamePlay/VehicleComponents/BikeWheel.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Drives real wheels on a spawned four-wheeled vehicle and compares what they write to their
// colliders, visuals and bodies with worked numbers. Most tests follow one path: set a command or
// a surface, step the engine so physics and the wheel's own updates run, then read the wheel and
// its collider. The WheelRules tests call static functions and need no world. Members are built in
// declaration order, so the world and the log capture exist before the vehicle is spawned. Index 0
// is a steered front wheel and index 2 a driven rear one with the hand brake.
class WheelFixture : public ::testing::Test {
protected:
    Wheel* Front() { return VehicleTestWorld::WheelsOf(vehicle)[0]; }
    Wheel* Rear() { return VehicleTestWorld::WheelsOf(vehicle)[2]; }

    VehicleTestWorld world;
    LogCapture log;
    VehicleController* vehicle = world.StandardVehicle();
};

TEST_F(WheelFixture, SteerTorqueAndHandBrakeRequestsFollowTheWheelsRole) {
    Wheel* front = Front();
    Wheel* rear = Rear();
    // The requested angle is scaled by the wheel's share: 20 degrees times 0.5 puts 10 on the
    // collider.
    front->SteerPercent = 0.5f;
    front->SetSteerAngle(20);
    EXPECT_FLOAT_EQ(front->WheelCollider()->steerAngle(), 10);
    // The 3 is written straight to the collider as a marker, so a later write through the wheel,
    // even of 0, would show.
    rear->WheelCollider()->SetSteerAngle(3);
    rear->SetSteerAngle(20); // not a steering wheel: never written
    EXPECT_FLOAT_EQ(rear->WheelCollider()->steerAngle(), 3);
    EXPECT_FALSE(rear->IsSteeringWheel());
    // A negative share still counts as steering, so the role test must compare with zero and not
    // ask for a positive value.
    rear->SteerPercent = -0.25f;
    EXPECT_TRUE(rear->IsSteeringWheel());

    // The front wheel is not driven and drops a plain torque request; the second argument forces
    // it through.
    front->SetMotorTorque(300);
    EXPECT_EQ(front->WheelCollider()->motorTorque(), 0);
    front->SetMotorTorque(300, true);
    EXPECT_EQ(front->WheelCollider()->motorTorque(), 300);
    rear->SetMotorTorque(250);
    EXPECT_EQ(rear->WheelCollider()->motorTorque(), 250);

    // The hand brake does nothing on the front wheel, while on the rear it asks for the full 2000.
    // The requested torque changes at once, without a physics step.
    front->SetHandBrake(true);
    EXPECT_EQ(front->CurrentBrakeTorque(), 0);
    rear->SetHandBrake(true);
    EXPECT_EQ(rear->CurrentBrakeTorque(), 2000);
    rear->SetHandBrake(false);
    EXPECT_EQ(rear->CurrentBrakeTorque(), 0);
    // The argument is a fraction of the full torque: 0.25 times 2000 is 500.
    rear->SetBrakeTorque(0.25f);
    EXPECT_EQ(rear->CurrentBrakeTorque(), 500);
}

TEST_F(WheelFixture, BrakeTorqueRampsUpAtBrakeSpeedAndDropsAtOnce) {
    world.Run(0.2f);
    Wheel* wheel = Front();
    ASSERT_EQ(wheel->WheelCollider()->brakeTorque(), 0);
    wheel->SetBrakeTorque(1);
    // 2 per second at 0.02 s: 4 % of what remains, each physics step.
    float expected = 0;
    // The gap closes by a share and not by a fixed amount, so the torque goes 80, 156.8, 230.5 and
    // its growth slows as it nears 2000.
    for (int step = 0; step < 3; ++step) {
        world.engine.Step(VehicleTestWorld::Step);
        expected += (2000 - expected) * 0.04f;
        EXPECT_NEAR(wheel->WheelCollider()->brakeTorque(), expected, 1e-2f) << step;
    }
    // The new target is 0.01 times 2000, or 20, well below the 230.5 now applied. Releasing skips
    // the ramp, so a single step must land on it.
    wheel->SetBrakeTorque(0.01f);
    world.engine.Step(VehicleTestWorld::Step);
    EXPECT_FLOAT_EQ(wheel->WheelCollider()->brakeTorque(), 20);
}

TEST(WheelRules, SidewaysStiffnessFallsFromTheForwardGripPeakToThirtyPercent) {
    struct Case {
        float forwardSlipNormalized;
        float share;
    };
    // Grip is whole up to a normalized slip of 1, falls in a straight line to 30 % at 2 and stays
    // there. At 1.5 it is halfway: 1 - 0.5 * 0.7 = 0.65, which makes 0.52 of the 0.8 passed in.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{1.5f, 0.65f}, Case{2, 0.3f}, Case{3.5f, 0.3f}})
        EXPECT_NEAR(Wheel::SidewaysStiffness(0.8f, c.forwardSlipNormalized), 0.8f * c.share, 1e-6f)
            << c.forwardSlipNormalized;
}

TEST(WheelRules, SuspensionTravelRunsFromExtendedToCompressed) {
    // Collider centre 0.1 (fully compressed), travel 0.2.
    struct Case {
        float localY;
        float travel;
    };
    // The extended end lies at 0.1 - 0.2 = -0.1, so a height of 0 gives (0 + 0.1) / 0.2 = 0.5.
    // Heights beyond either end are clamped to 0 or 1.
    for (Case c : {Case{0.1f, 1}, Case{-0.1f, 0}, Case{0.0f, 0.5f}, Case{0.3f, 1}, Case{-0.5f, 0}})
        EXPECT_NEAR(Wheel::SuspensionTravel(c.localY, 0.1f, 0.2f), c.travel, 1e-6f) << c.localY;
    // With no travel there is nothing to divide by; the answer is a plain 0 even for a wheel above
    // the collider centre.
    EXPECT_EQ(Wheel::SuspensionTravel(0.4f, 0.1f, 0.0f), 0.0f);
}

TEST(WheelRules, AntiRollPushesTheMoreCompressedWheelUp) {
    // Travel 0.8 against 0.4, bar 1, 1000 kg.
    EXPECT_EQ(Wheel::AntiRollForce(Vector3::up(), 1000, 0.8f, 0.4f, 1), Vector3(0, 1200, 0));
    // Swapping the two travels flips the sign and keeps the size, so the less compressed side is
    // pulled down as hard as the other is pushed up.
    EXPECT_EQ(Wheel::AntiRollForce(Vector3::up(), 1000, 0.4f, 0.8f, 1), Vector3(0, -1200, 0));
    EXPECT_EQ(Wheel::AntiRollForce(Vector3::up(), 1000, 0.4f, 0.8f, 0), Vector3::zero());
}

TEST_F(WheelFixture, AtRestTheWheelsTakeTheSurfaceGripAndSitMidTravel) {
    // The vehicle needs time to settle on its springs; before that the suspension and slip
    // readings are still moving.
    world.Run(1.5f);
    for (Wheel* wheel : VehicleTestWorld::WheelsOf(vehicle)) {
        ASSERT_TRUE(wheel->IsGrounded()) << wheel->name();
        EXPECT_EQ(wheel->CurrentGroundConfig()->GroundType, GroundType::Asphalt);
        EXPECT_EQ(wheel->GroundStiffness(), 1.0f);
        EXPECT_EQ(wheel->WheelCollider()->forwardFriction().stiffness, 1.0f);
        // Sideways stiffness depends on the forward slip of the moment, so it is compared with the
        // rule fed with the live slip and not with a constant.
        EXPECT_FLOAT_EQ(wheel->WheelCollider()->sidewaysFriction().stiffness,
                        Wheel::SidewaysStiffness(1.0f, wheel->ForwardSlipNormalized()));
        // The authored curve shape is left alone.
        EXPECT_EQ(wheel->WheelCollider()->forwardFriction().extremumSlip, 0.4f);
        EXPECT_NEAR(wheel->SuspensionPos(), 0.5f, 0.15f) << wheel->name();
        EXPECT_NEAR(wheel->SuspensionPosDiff(), 0.0f, 0.01f);
        EXPECT_LT(wheel->CurrentMaxSlip(), 0.05f);
        EXPECT_EQ(wheel->WheelTemperature(), 0.0f);
        EXPECT_NEAR(wheel->HitPoint().y, 0.0f, 1e-3f);
    }
}

// Rear-wheel spin on a slippery surface: the tyres slide the whole time, so they heat up at 0.1 per
// second; in the air they cool at the same rate and report nothing under them.
TEST_F(WheelFixture, SlidingHeatsTheTyresOverTenSecondsAndAirborneTheyCool) {
    Destroy(FindGameObject("Asphalt"));
    // The destroyed ground leaves the scene during this step, which has to happen before another
    // pad is laid in the same place.
    world.engine.Step(VehicleTestWorld::Step);
    // The pad's name is just a label. Grip comes from the ground type, and Gravel has a stiffness
    // of 0.05 here, low enough for the driven tyres to keep spinning.
    world.Pad("Ice", {0, 0, 0}, {80, 80}, GroundType::Gravel);
    world.Run(1.0f);
    Wheel* rear = Rear();
    ASSERT_EQ(rear->CurrentGroundConfig()->GroundType, GroundType::Gravel);
    EXPECT_EQ(rear->GroundStiffness(), 0.05f);
    const float start = rear->WheelTemperature();
    ASSERT_EQ(start, 0.0f);
    // 500 steps of 0.02 s are ten seconds. At 0.1 per second the temperature is 0.5 after step 249
    // and 1.0 at the end. The front wheels get the same request but drop it, as they are not
    // driven, and so stay cold.
    for (int i = 0; i < 500; ++i) {
        for (Wheel* wheel : VehicleTestWorld::WheelsOf(vehicle))
            wheel->SetMotorTorque(1500);
        world.engine.Step(VehicleTestWorld::Step);
        if (i == 249) {
            EXPECT_NEAR(rear->WheelTemperature(), 0.5f, 0.03f);
        }
    }
    EXPECT_TRUE(rear->HasForwardSlip());
    EXPECT_GT(rear->ForwardSlipNormalized(), 1.0f);
    EXPECT_NEAR(rear->WheelTemperature(), 1.0f, 0.03f);
    EXPECT_NEAR(Front()->WheelTemperature(), 0.0f, 0.05f); // the front wheels just roll

    // Lift it clear of the ground.
    for (Wheel* wheel : VehicleTestWorld::WheelsOf(vehicle))
        wheel->SetMotorTorque(0);
    // Without gravity or speed the vehicle hangs still where it is put, so the wheels stay off the
    // ground for the whole second of cooling.
    vehicle->RB()->SetUseGravity(false);
    vehicle->RB()->SetVelocity(Vector3::zero());
    vehicle->transform()->SetPosition(vehicle->transform()->position() + Vector3(0, 10, 0));
    const float hot = rear->WheelTemperature();
    world.Run(1.0f);
    EXPECT_FALSE(rear->IsGrounded());
    // Readings in the air are exact zeros, not the last values from the ground. The temperature is
    // the exception: it carries on from where it was and loses 0.1 in the second.
    EXPECT_EQ(rear->CurrentForwardSlip(), 0);
    EXPECT_EQ(rear->CurrentSidewaysSlip(), 0);
    EXPECT_EQ(rear->SlipNormalized(), 0);
    EXPECT_EQ(rear->SuspensionPos(), 0);
    EXPECT_EQ(rear->SuspensionPosDiff(), 0);
    EXPECT_EQ(rear->CurrentGroundConfig(), GroundDetection::GetDefaultGroundConfig());
    EXPECT_NEAR(rear->WheelTemperature(), hot - 0.1f, 0.005f);
}

TEST_F(WheelFixture, SurfaceComesFromTheEntityUnderTheWheelAndItsCache) {
    // A pad without an entity, one of an unknown type and one of sand, side by side.
    Destroy(FindGameObject("Asphalt"));
    world.engine.Step(VehicleTestWorld::Step);
    // No ground type is passed, so this pad carries no ground entity and the wheels fall back to
    // the default stiffness of 1. Desert on the next pad has no configured surface and ends up at
    // the same default.
    GameObject* plain = world.Pad("Plain", {0, 0, 0}, {20, 20});
    world.Pad("Dunes", {30, 0, 0}, {20, 20}, GroundType::Desert);
    world.Pad("Beach", {60, 0, 0}, {20, 20}, GroundType::Sand);
    struct Case {
        const char* pad;
        float x;
        float stiffness;
    };
    // Plain is visited again after Beach to show that the 0.4 of the sand does not stick to the
    // wheel, and that a pad already looked up gives the same answer again.
    for (Case c :
         {Case{"Plain", 0, 1.0f}, Case{"Dunes", 30, 1.0f}, Case{"Beach", 60, 0.4f}, Case{"Plain", 0, 1.0f}}) {
        // The vehicle is set down slightly above the pad with its speed cleared, then given 0.6 s
        // to land, so that nothing carries over from the previous pad.
        vehicle->transform()->SetPositionAndRotation({c.x, 0.1f, 0}, Quaternion::identity());
        vehicle->RB()->SetVelocity(Vector3::zero());
        world.Run(0.6f);
        for (Wheel* wheel : VehicleTestWorld::WheelsOf(vehicle)) {
            ASSERT_TRUE(wheel->IsGrounded()) << c.pad;
            EXPECT_EQ(wheel->GroundStiffness(), c.stiffness) << c.pad;
            EXPECT_EQ(wheel->WheelCollider()->forwardFriction().stiffness, c.stiffness) << c.pad;
        }
    }
    // An entity added after wheels stood on the pad is never seen.
    plain->AddComponent<ObjectGroundEntity>()->GroundType = GroundType::Sand;
    world.Run(0.3f);
    // Had the wheels looked again they would now read the sand's 0.4. The first result for a pad
    // is kept, so ground entities must be in place before a wheel touches it.
    EXPECT_EQ(Front()->GroundStiffness(), 1.0f);
    EXPECT_FALSE(log.Contains("Scene without GroundDetection"));
}

TEST_F(WheelFixture, VehicleResetClearsSlipsAndSurfaceButNotHealth) {
    Destroy(FindGameObject("Asphalt"));
    world.engine.Step(VehicleTestWorld::Step);
    world.Pad("Beach", {0, 0, 0}, {40, 40}, GroundType::Sand);
    // 60 steps are 1.2 s of spinning one rear wheel on sand, enough to build up a clear slip for
    // the reset to remove.
    for (int i = 0; i < 60; ++i) {
        Rear()->SetMotorTorque(1500);
        world.engine.Step(VehicleTestWorld::Step);
    }
    Wheel* rear = Rear();
    ASSERT_GT(rear->CurrentForwardSlip(), 0.1f);
    rear->SetDamage(30);
    vehicle->ResetVehicle();
    EXPECT_EQ(rear->CurrentForwardSlip(), 0);
    EXPECT_EQ(rear->CurrentSidewaysSlip(), 0);
    EXPECT_EQ(rear->SlipNormalized(), 0);
    EXPECT_EQ(rear->CurrentGroundConfig(), rear->DefaultGroundConfig());
    // The reset leaves damage alone: 100 less the 30 dealt is still 70. Repair goes through
    // RestoreObject instead.
    EXPECT_EQ(rear->Health, 70);
}

TEST_F(WheelFixture, TheVisualFollowsTheColliderOnlyWhileTheVehicleIsVisible) {
    world.Run(1.5f);
    Wheel* front = Front();
    Transform* view = front->WheelView.get();
    EXPECT_NEAR(Vector3::Distance(view->localPosition(), front->LocalPosition()), 0.0f, 0.01f);
    // Steer shows on the view and the hub; only the view spins.
    front->SetSteerAngle(25);
    // The rear wheels push the car for 0.4 s, and the undriven front wheel turns because it rolls
    // along.
    for (int i = 0; i < 20; ++i) {
        vehicle->Wheels[2]->SetMotorTorque(400);
        vehicle->Wheels[3]->SetMotorTorque(400);
        world.engine.Step(VehicleTestWorld::Step);
    }
    EXPECT_GT(front->CurrentRotateAngle(), 10.0f);
    Vector3 hubForward = front->WheelHub->localRotation() * Vector3::forward();
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), hubForward, Vector3::up()), 25.0f, 1.0f);
    // The hub carries the steer alone and the view steer plus spin, so the angle between them is
    // the spin. That spin keeps adding up past 360 while Quaternion::Angle answers from 0 to 180,
    // hence the folding: 350 degrees of spin must be expected as 10.
    EXPECT_NEAR(Quaternion::Angle(front->WheelHub->localRotation(), view->localRotation()),
                std::fabs(std::fmod(front->CurrentRotateAngle(), 360.0f)) > 180
                    ? 360 - std::fabs(std::fmod(front->CurrentRotateAngle(), 360.0f))
                    : std::fabs(std::fmod(front->CurrentRotateAngle(), 360.0f)),
                1.0f);

    // Out of sight: the spin stops accumulating once the next check says so.
    FindObjectOfType<Camera>()->SetEnabled(false);
    // Visibility is checked at intervals and not in every frame, so 0.6 s pass before the angle is
    // taken as frozen.
    world.Run(0.6f);
    float frozen = front->CurrentRotateAngle();
    world.Run(0.3f);
    EXPECT_EQ(front->CurrentRotateAngle(), frozen);
}

TEST_F(WheelFixture, DamageBendsTheVisualsPartsEvenWhenDead) {
    Wheel* wheel = Front();
    Transform* rim = wheel->ViewChilds().at(0).get();
    ASSERT_EQ(rim->name(), "Rim");
    // This caps what a single SetDamage call can take off, not the total.
    wheel->MaxDamage = 60;
    wheel->SetDamage(50); // 5 degrees per 100 health: 2.5 degrees
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), rim->localRotation()), 2.5f, 1e-3f);
    EXPECT_EQ(rim->localRotation() * Vector3::up(), Vector3::up()); // about its own up axis
    wheel->SetDamage(200); // clamped to 60: dead, and bent by 3 more degrees
    EXPECT_TRUE(wheel->IsDead());
    wheel->SetDamage(-10); // clamped to 0: no bend
    wheel->SetDamage(20);
    // The bends add up over the calls: 2.5 + 3 + 0 + 1 = 6.5 degrees. The last 1 comes from 20
    // damage dealt after the wheel had died.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), rim->localRotation()), 6.5f, 1e-3f);
    wheel->RestoreObject();
    EXPECT_EQ(rim->localRotation(), Quaternion::identity());
}

TEST_F(WheelFixture, ADestroyedWheelFallsOffAndRollsThenIsPutBack) {
    world.Run(1.0f);
    Wheel* wheel = Front();
    Transform* view = wheel->WheelView.get();
    Transform* wheelObject = wheel->transform();
    int deaths = 0;
    wheel->OnDeathAction.Add([&] { ++deaths; });
    // Coasting forward when the wheel is destroyed.
    vehicle->RB()->SetVelocity({0, 0, 8});
    world.Run(0.2f);

    // The checks that follow run without a step in between, so Kill must do the whole detachment
    // before it returns.
    wheel->Kill();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(wheel->enabled());
    EXPECT_FALSE(wheel->WheelCollider()->enabled());
    EXPECT_FALSE(wheel->IsGrounded());
    EXPECT_EQ(wheel->SlipNormalized(), 0);
    EXPECT_FALSE(wheel->GetHit().collider);
    EXPECT_EQ(view->parent(), nullptr);
    auto* loose = view->gameObject()->GetComponent<Rigidbody>();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->mass(), wheel->WheelCollider()->mass());
    // The loose body takes over the car's motion at the moment of the break. From 8 it may lose a
    // little while coasting, but a body starting at rest would fail here.
    EXPECT_GT(loose->velocity().z, 6.0f);
    EXPECT_TRUE(view->gameObject()->GetComponent<MeshCollider>()->enabled());

    // The loose wheel is its own body now: it rolls on ahead while the car scrapes on the bare corner.
    const Vector3 dropped = view->position();
    world.Run(1.0f);
    EXPECT_GT(view->position().z, dropped.z + 3.0f);
    EXPECT_LT(view->position().y, 0.45f); // on the ground, rolling or tipped over
    EXPECT_FALSE(vehicle->Wheels[0]->IsGrounded());
    EXPECT_GT(Vector3::Distance(view->position(), wheelObject->position()), 1.0f);

    // Restore: back on the car, the loose body gone, and easing into place over visible frames.
    wheel->RestoreObject();
    EXPECT_EQ(wheel->Health, 100);
    EXPECT_TRUE(wheel->enabled());
    EXPECT_TRUE(wheel->WheelCollider()->enabled());
    // The visual is a child of the wheel again at once but stays where it had rolled to, which is
    // why the gap is still more than a metre.
    EXPECT_EQ(view->parent(), wheelObject);
    EXPECT_FALSE(view->gameObject()->GetComponent<MeshCollider>()->enabled());
    float startGap = Vector3::Distance(view->localPosition(), wheel->LocalPosition());
    EXPECT_GT(startGap, 1.0f);
    // The loose Rigidbody is gone only after a step, so its absence is checked here and not
    // straight after RestoreObject.
    world.engine.Step(VehicleTestWorld::Step);
    EXPECT_EQ(view->gameObject()->GetComponent<Rigidbody>(), nullptr);
    float firstGap = Vector3::Distance(view->localPosition(), wheel->LocalPosition());
    // Closing 30 % leaves 70 % of the gap after one frame, just inside the 80 % limit; ten such
    // frames leave about 3 %.
    EXPECT_LT(firstGap, startGap * 0.8f); // 30 % of the way each visible frame
    world.Run(1.0f);
    EXPECT_LT(Vector3::Distance(view->localPosition(), wheel->LocalPosition()), 0.01f);
    EXPECT_TRUE(wheel->IsGrounded());
}

TEST_F(WheelFixture, ADestroyedWheelLeavesTheVehicleSafeToReset) {
    Wheel* wheel = Front();
    // Unlike Kill, this removes the whole wheel object. The vehicle keeps its slot, which then
    // reads as null, and resetting or stepping must cope with that.
    Destroy(wheel->gameObject());
    world.engine.Step(VehicleTestWorld::Step);
    vehicle->ResetVehicle();
    world.Run(0.2f);
    EXPECT_EQ(vehicle->Wheels[0].get(), nullptr);
}

TEST(WheelCreation, AWheelWithoutAVehicleRemovesItself) {
    VehicleTestWorld world;
    LogCapture log;
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    GameObject* o = world.engine.activeScene().CreateGameObject("Stray");
    o->AddComponent<WheelCollider>();
    o->AddComponent<Wheel>();
    world.engine.Step(VehicleTestWorld::Step);
    EXPECT_TRUE(log.Contains("[Wheel] Parents without CarController", LogLevel::Error));
    // The wheel takes just its own component away; the object and its collider stay.
    EXPECT_EQ(o->GetComponent<Wheel>(), nullptr);
    EXPECT_NE(o->GetComponent<WheelCollider>(), nullptr);
}

TEST(BikeWheelTest, DisplacementMovesTheVisualTooAndRestoreReturnsItToItsStart) {
    VehicleTestWorld world;
    world.MakeGroundDetection({VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    world.Pad("Ground", {0, 0, 0}, {20, 20});
    GameObject* prefab = world.BuildTemplate();
    // Make the front-left a motorbike wheel with its visual beside it, not under it.
    GameObject* w = prefab->transform()->Find("WheelFL")->gameObject();
    Wheel* original = w->GetComponent<Wheel>();
    auto* bike = w->AddComponent<BikeWheel>();
    // The template is rewired before it is spawned, so the copy starts with the bike wheel in slot
    // 0 and the visual already handed over.
    bike->WheelView = original->WheelView;
    prefab->GetComponent<VehicleController>()->Wheels[0] = bike;
    original->WheelView = nullptr;
    // An ordinary Destroy would wait for a step, and the template is copied before one runs, so
    // the old wheel would be copied too.
    DestroyImmediate(original);
    VehicleController* vehicle = world.Spawn(*prefab, {0, 0.1f, 0});
    auto* wheel = dynamic_cast<BikeWheel*>(vehicle->Wheels[0].get());
    ASSERT_NE(wheel, nullptr);
    world.Run(0.2f);
    Vector3 start = wheel->StartLocalPos;
    Vector3 wheelStart = wheel->transform()->localPosition();
    EXPECT_EQ(wheel->WheelView->localPosition(), start); // no position follow on a motorbike

    // The visual is not a child of the wheel, so moving the wheel would leave it behind;
    // MoveObject has to shift both by the same offset, and RestoreObject has to bring both back.
    wheel->MoveObject({0.05f, 0, 0});
    EXPECT_EQ(wheel->transform()->localPosition(), wheelStart + Vector3(0.05f, 0, 0));
    EXPECT_EQ(wheel->WheelView->localPosition(), start + Vector3(0.05f, 0, 0));
    wheel->SetDamage(10);
    wheel->RestoreObject();
    EXPECT_EQ(wheel->transform()->localPosition(), wheelStart);
    EXPECT_EQ(wheel->WheelView->localPosition(), start);
}

} // namespace
} // namespace crumple::test
