#include "PhysicsFixture.h"
#include "WheelChassis.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/AssetDatabase.h"

#include <limits>

namespace crumple::test {
namespace {

// Adds the car to the shared physics fixture. The chassis is returned by value as a set of raw
// pointers, so it is usable only while its objects are in the scene.
class WheelColliderTest : public PhysicsFixture {
protected:
    // Keeps the ground in a member so that a test can compare it with a hit or destroy it. A
    // second call replaces the pointer, and the earlier ground can then no longer be reached
    // through it.
    WheelChassis OnFlatGround() {
        ground = Ground();
        return WheelChassis::Build(engine.activeScene(), Vector3::zero());
    }
    // Signed speed along the nose, unlike the velocity's magnitude: rolling backwards gives a
    // negative value, which the slope test relies on.
    float ForwardSpeed(const WheelChassis& c) {
        return Vector3::Dot(c.body->velocity(), c.root->transform()->forward());
    }
    GameObject* ground = nullptr;
};

TEST_F(WheelColliderTest, SprungMassesCarryTheBodyLevel) {
    WheelChassis c = OnFlatGround();
    // The sprung masses are read only after a step has run with the chassis in place; the same
    // goes for the moved centre of mass below.
    Steps(1);
    float total = 0.0f;
    for (WheelCollider* w : c.wheels) {
        total += w->sprungMass();
        EXPECT_NEAR(w->sprungMass(), WheelChassis::kMass / 4.0f, 1.0f);
    }
    // The sum has a tighter bound than the shares: four wheels each 0.9 kg too heavy would pass
    // one by one but miss the total by 3.6 kg.
    EXPECT_NEAR(total, WheelChassis::kMass, 0.5f);
    // A centre of mass moved forward puts more of the weight on the front wheels.
    c.body->SetCenterOfMass(Vector3(0, 0.1f, 0.7f));
    Steps(1);
    // The axles are at z = ±1.4, so a centre of mass at 0.7 puts (0.7 + 1.4) / 2.8 = 0.75 of the
    // mass on the front pair: 562.5 kg a wheel, against 187.5 kg at the rear.
    EXPECT_NEAR(c.wheels[0]->sprungMass(), WheelChassis::kMass * 0.75f / 2.0f, 1.0f);
    EXPECT_NEAR(c.wheels[2]->sprungMass(), WheelChassis::kMass * 0.25f / 2.0f, 1.0f);
}

TEST_F(WheelColliderTest, SettlesAtTheTargetTravelWhateverTheSpring) {
    // The spring's target position is 0.5 for each stiffness. A plain spring would sag further the
    // softer it is, so equal travel at 20 000 and 90 000 shows that the load is allowed for.
    for (float spring : {20000.0f, 35000.0f, 90000.0f}) {
        WheelChassis c = OnFlatGround();
        for (WheelCollider* w : c.wheels)
            w->SetSuspensionSpring({spring, 4500.0f, 0.5f});
        Seconds(4.0f);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(c.wheels[i]->isGrounded());
            EXPECT_NEAR(c.Travel(i), 0.5f, 0.025f) << "spring " << spring << " wheel " << i;
        }
        WheelHit hit;
        ASSERT_TRUE(c.wheels[0]->GetGroundHit(hit));
        // A quarter of the weight: 375 kg × 9.81 = 3 679 N. The 60 N margin is under 2 % of it.
        EXPECT_NEAR(hit.force, WheelChassis::kMass / 4.0f * 9.81f, 60.0f);
        EXPECT_EQ(hit.collider.get(), ground->GetComponent<Collider>());
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-4f);
        // The next pass builds at the same spot, so the old car and ground have to be gone before
        // it starts; otherwise two cars would overlap.
        Destroy(c.root);
        Destroy(ground);
        Steps(1);
    }
}

// Every kind of ground a level is built from carries the car at its rest height.
TEST_F(WheelColliderTest, RestsOnPlanesHeightfieldsAndTriangleMeshes) {
    for (int kind = 0; kind < 3; ++kind) {
        // Heightfield and mesh reach from their own origin to +100 in x and z, so starting at -50
        // centres them under the car. The plane is moved back to the origin.
        GameObject* g = Make("Ground", Vector3(-50, 0, -50));
        if (kind == 0) {
            g->transform()->SetPosition(Vector3::zero());
            g->AddComponent<PlaneCollider>();
        } else if (kind == 1) {
            g->AddComponent<TerrainCollider>()->SetHeights(5, 5, std::vector<float>(25, 0.0f),
                                                           Vector3(100, 0, 100));
        } else {
            // Both triangles are wound so that the cross product of their edges points up: (0, 0,
            // 100) × (100, 0, 100) = (0, 10 000, 0).
            g->AddComponent<MeshCollider>()->SetMesh(
                std::vector<Vector3>{{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}, {0, 1, 2, 0, 2, 3});
        }
        WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
        Seconds(3.0f);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(c.Travel(i), 0.5f, 0.025f) << "ground " << kind;
        // Travel alone is measured relative to the chassis; the height in the world, 0.35 + 0.15 =
        // 0.5, also shows that the surface was found at y = 0.
        EXPECT_NEAR(c.root->transform()->position().y, WheelChassis::kRideHeight, 0.01f) << "ground " << kind;
        Destroy(c.root);
        Destroy(g);
        Steps(1);
    }
}

TEST_F(WheelColliderTest, WeightPushesADynamicGround) {
    // A floating, weightless 3 000 kg platform: the parked car's wheels push it down.
    GameObject* deck = Box(Vector3(0, -0.5f, 0), Vector3(10, 1, 10), 3000.0f, "Deck");
    // Without gravity the deck has no fall of its own, so downward speed can come only from the
    // wheels. The full weight of 14 715 N would give 3 000 kg about 4.9 m/s²; the bound of 0.5 m/s
    // after half a second allows for the springs unloading as the deck sinks.
    deck->GetComponent<Rigidbody>()->SetUseGravity(false);
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
    Seconds(0.5f);
    EXPECT_LT(deck->GetComponent<Rigidbody>()->velocity().y, -0.5f);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.get(), deck->GetComponent<Collider>());
}

// A wheel standing on a body that can move pushes it only as hard as the two together allow: on light debris
// (torn-off panels) or on another car, neither may end up faster than a fall and the ground allow.
struct MovingGroundCase {
    const char* name;
    float underMass;  // kg of each body under the wheels
    Vector3 size;     // m
    int bodies;       // one under each wheel, or one under all four
    float dropHeight; // m above rest
};

class WheelOnMovingGround : public PhysicsFixture, public ::testing::WithParamInterface<MovingGroundCase> {};

TEST_P(WheelOnMovingGround, AddsNoEnergy) {
    const MovingGroundCase& k = GetParam();
    Ground();
    std::vector<Rigidbody*> under;
    for (int b = 0; b < k.bodies; ++b) {
        Vector3 at = k.bodies == 4 ? Vector3(WheelChassis::kMounts[b].x, 0, WheelChassis::kMounts[b].z)
                                   : Vector3::zero();
        at.y = k.size.y * 0.5f;
        under.push_back(Box(at, k.size, k.underMass, "Under")->GetComponent<Rigidbody>());
    }
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3(0, k.size.y + k.dropHeight, 0));
    // A fall of the drop height (and a little settling) is all the speed the car can have; what it lands on
    // may bounce off at up to twice that, as a light body struck by a heavy one does.
    const float fall = std::sqrt(2.0f * 9.81f * (k.dropHeight + 0.3f));
    float fastestCar = 0.0f, fastestUnder = 0.0f;
    for (int step = 0; step < 200; ++step) {
        Steps(1);
        fastestCar = std::max(fastestCar, c.body->velocity().magnitude());
        for (Rigidbody* rb : under)
            fastestUnder = std::max(fastestUnder, rb->velocity().magnitude());
    }
    EXPECT_LT(fastestCar, fall + 0.5f);
    EXPECT_LT(fastestUnder, 2.0f * fall + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, WheelOnMovingGround,
    ::testing::Values(MovingGroundCase{"PanelUnderEachWheel", 15.0f, {0.9f, 0.06f, 1.0f}, 4, 0.0f},
                      MovingGroundCase{"PanelUnderAllWheels", 40.0f, {2.4f, 0.06f, 4.0f}, 1, 0.0f},
                      MovingGroundCase{"DroppedOntoAParkedCar", 1450.0f, {1.8f, 1.2f, 4.4f}, 1, 2.0f},
                      MovingGroundCase{"DroppedOntoPanels", 15.0f, {0.9f, 0.06f, 1.0f}, 4, 2.0f}),
    [](const ::testing::TestParamInfo<MovingGroundCase>& info) { return info.param.name; });

TEST_F(WheelColliderTest, AtRestItDoesNotShake) {
    for (int substeps : {1, 20, 100}) {
        WheelChassis c = OnFlatGround();
        // Equal counts on both sides of the threshold fix the number of sub-steps whatever the
        // speed. Setting them on one wheel sets them for the whole car.
        c.wheels[0]->ConfigureVehicleSubsteps(40.0f, substeps, substeps);
        Seconds(3.0f);
        float worst = 0.0f;
        for (int i = 0; i < 250; ++i) {
            Steps(1);
            // Takes the peak over 5 s of steps, since a shake sampled once at the end could happen
            // to be near zero.
            worst = std::max(worst, c.body->velocity().magnitude());
        }
        EXPECT_LT(worst, 0.001f) << substeps << " sub-steps";
        Destroy(c.root);
        Destroy(ground);
        Steps(1);
    }
}

TEST_F(WheelColliderTest, ParkedWithBrakesOnASlopeDoesNotCreep) {
    Quaternion tilt = Quaternion::Euler(-15.0f, 0, 0); // nose up the slope
    for (int substeps : {1, 20, 100}) {
        GameObject* g = Make("Slope");
        g->transform()->SetRotation(tilt);
        g->AddComponent<PlaneCollider>();
        // The chassis gets the same tilt as the plane, and Build lifts it along its own up axis,
        // so all four wheels start at rest height on the slope.
        WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero(), tilt);
        c.wheels[0]->ConfigureVehicleSubsteps(40.0f, substeps, substeps);
        c.SetBrake(3000.0f);
        Seconds(2.0f);
        // The reference position is taken after 2 s, so the settling on the springs does not count
        // as creep.
        Vector3 parked = c.root->transform()->position();
        Seconds(10.0f);
        EXPECT_LT(Vector3::Distance(c.root->transform()->position(), parked), 0.01f)
            << substeps << " sub-steps";
        // Letting go of the brakes lets it roll down at once.
        c.SetBrake(0.0f);
        Seconds(1.0f);
        // Gravity along a 15° slope is 9.81 × sin 15° = 2.5 m/s², so a freely rolling car passes
        // 0.5 m/s backwards well within the second.
        EXPECT_LT(ForwardSpeed(c), -0.5f);
        Destroy(c.root);
        Destroy(g);
        Steps(1);
    }
}

TEST_F(WheelColliderTest, MotorTorqueDrivesWithNegativeForwardSlip) {
    WheelChassis c = OnFlatGround();
    Seconds(1.0f);
    c.SetMotor(600.0f, false, true);
    Seconds(1.0f);
    // Two wheels at 600 N·m on a 0.35 m radius push with about 3 430 N, or 2.3 m/s² for 1 500 kg.
    EXPECT_GT(ForwardSpeed(c), 1.0f);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[2]->GetGroundHit(hit));
    // Slip is negative when the rim outruns the ground, as here, and positive when the ground
    // outruns the rim, as in the skid test.
    EXPECT_LT(hit.forwardSlip, 0.0f);
    EXPECT_GT(c.wheels[2]->rpm(), 0.0f);
    // Undriven front wheels roll with the ground.
    ASSERT_TRUE(c.wheels[0]->GetGroundHit(hit));
    // Angular velocity times radius is the speed of the rim; for a wheel rolling without drive it
    // has to match the car's speed.
    EXPECT_NEAR(c.wheels[0]->angularVelocity() * WheelChassis::kRadius, ForwardSpeed(c), 0.1f);
}

TEST_F(WheelColliderTest, PositiveSteerAngleTurnsRight) {
    WheelChassis c = OnFlatGround();
    Seconds(1.0f);
    c.body->SetVelocity(Vector3(0, 0, 8));
    // A light drive torque helps the car keep its speed through the turn.
    c.SetMotor(150.0f, false, true);
    for (size_t i = 0; i < 2; ++i)
        c.wheels[i]->SetSteerAngle(15.0f);
    Seconds(1.5f);
    EXPECT_GT(c.root->transform()->position().x, 0.5f);
    EXPECT_GT(c.root->transform()->forward().x, 0.2f);
    Vector3 p;
    Quaternion q;
    c.wheels[0]->GetWorldPose(p, q);
    // The pose's axle is the body's right axis turned by the steer angle (spin leaves the axle alone).
    float turned = Vector3::Dot(q * Vector3::right(), c.root->transform()->forward());
    // With the nose along +z, an axle steered 15° to the right is (cos 15°, 0, -sin 15°); its dot
    // product with forward is -0.259. Steering to the left would make it positive.
    EXPECT_NEAR(turned, -std::sin(15.0f * Mathf::Deg2Rad), 0.02f);
}

TEST_F(WheelColliderTest, LockedBrakedWheelsSkid) {
    WheelChassis c = OnFlatGround();
    Seconds(1.0f);
    c.body->SetVelocity(Vector3(0, 0, 20));
    for (WheelCollider* w : c.wheels)
        w->ConfigureVehicleSubsteps(5, 20, 20);
    Steps(1);
    // Far more than the tyre can resist: a load of 3 679 N at a friction of 1 and a radius of 0.35
    // m gives about 1 290 N·m, so the wheels lock.
    c.SetBrake(20000.0f);
    // Lets the wheels lock before the first speed is read, so the measured half second contains
    // sliding only.
    Steps(5);
    float before = ForwardSpeed(c);
    Steps(25); // 0.5 s
    float decel = (before - ForwardSpeed(c)) / 0.5f;
    for (WheelCollider* w : c.wheels) {
        // Exactly zero, not merely small: a locked wheel must not be left turning slowly or be
        // pushed backwards by its brake.
        EXPECT_EQ(w->rpm(), 0.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_GT(hit.forwardSlip, 0.8f); // sliding: ground speed over a still rim
    }
    // Sliding grip is the asymptote value (0.5) of the load.
    EXPECT_NEAR(decel, 0.5f * 9.81f, 0.6f);
}

TEST_F(WheelColliderTest, LateralForceAtASlipAngleIsCurveTimesLoad) {
    WheelChassis c = OnFlatGround();
    // A single sub-step keeps the tyre force constant over the step, so the change of velocity can
    // be compared with one slip and one load.
    for (WheelCollider* w : c.wheels)
        w->ConfigureVehicleSubsteps(5, 1, 1);
    Seconds(1.0f);
    c.body->SetVelocity(Vector3(0, 0, 10));
    Seconds(0.5f); // wheels roll up to speed
    // Slip angle 0.1 rad: atan(v_side / (|v_forward| + 1)).
    Vector3 v = c.body->velocity();
    // Solves the slip formula for the sideways speed: at 10 m/s forward, tan(0.1) × 11 = 1.10 m/s.
    float side = std::tan(0.1f) * (std::fabs(v.z) + 1.0f);
    c.body->SetVelocity(Vector3(side, v.y, v.z));
    // Any yaw or roll would add its own sideways speed at each wheel and give the four wheels
    // different slip angles.
    c.body->SetAngularVelocity(Vector3::zero());
    Steps(1);
    float expected = 0.0f;
    for (WheelCollider* w : c.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.sidewaysSlip, 0.1f, 0.01f);
        expected += w->sidewaysFriction().Evaluate(hit.sidewaysSlip) * hit.force;
    }
    // Force from the momentum lost in one step, m × Δv / Δt. The minus sign makes it positive,
    // because the tyres push against the slide.
    float measured = -(c.body->velocity().x - side) * WheelChassis::kMass / engine.time().fixedDeltaTime;
    EXPECT_NEAR(measured, expected, expected * 0.03f);
    // Guards against both sides being wrong together: 0.75 of the weight is about 11 036 N.
    EXPECT_NEAR(expected, 0.75f * WheelChassis::kMass * 9.81f, 0.1f * WheelChassis::kMass * 9.81f);
}

TEST_F(WheelColliderTest, ConfiguredSubstepCountsAreUsed) {
    WheelChassis c = OnFlatGround();
    c.wheels[0]->ConfigureVehicleSubsteps(5.0f, 12, 3);
    // The call went to wheel 0 alone, yet all four report the count: it belongs to the vehicle.
    for (WheelCollider* w : c.wheels)
        EXPECT_EQ(w->substepsBelowThreshold(), 12);
    Steps(2);
    // Standing still is below the 5 m/s threshold and uses the first count, 12; at 10 m/s the
    // second, 3, applies.
    EXPECT_EQ(c.wheels[3]->lastSubstepCount(), 12);
    c.body->SetVelocity(Vector3(0, 0, 10));
    Steps(1);
    EXPECT_EQ(c.wheels[1]->lastSubstepCount(), 3);
    LogCapture log;
    // A count of zero is refused with one error and the earlier value of 12 stays in force.
    c.wheels[0]->ConfigureVehicleSubsteps(5.0f, 0, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(c.wheels[0]->substepsBelowThreshold(), 12);
}

TEST_F(WheelColliderTest, InTheAirTheWheelHangsFullyExtended) {
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3(0, 50, 0));
    Steps(2);
    WheelHit hit;
    EXPECT_FALSE(c.wheels[0]->isGrounded());
    EXPECT_FALSE(c.wheels[0]->GetGroundHit(hit));
    // With no contact the pose sits at the lower end of the suspension, where Travel is 0.
    EXPECT_NEAR(c.Travel(0), 0.0f, 1e-4f);
    // A spinning wheel in the air with full brake stops and stays stopped.
    c.wheels[0]->SetMotorTorque(200);
    Steps(10);
    EXPECT_GT(c.wheels[0]->rpm(), 0.0f);
    c.wheels[0]->SetMotorTorque(0);
    c.wheels[0]->SetBrakeTorque(5000);
    Steps(5);
    EXPECT_EQ(c.wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelColliderTest, StoppingDoesNotFlickerTheSlipSign) {
    WheelChassis c = OnFlatGround();
    Seconds(1.0f);
    c.body->SetVelocity(Vector3(0, 0, 3));
    Seconds(0.5f);
    c.SetBrake(800.0f);
    // Counts changes of sign against the last slip above 1e-6. The product must also pass -1e-8,
    // so noise such as 1e-5 against -1e-5 is ignored, while 0.01 against -0.01 counts.
    int flips = 0;
    float last = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        WheelHit hit;
        if (!c.wheels[0]->GetGroundHit(hit)) continue;
        if (last * hit.forwardSlip < -1e-8f) ++flips;
        if (std::fabs(hit.forwardSlip) > 1e-6f) last = hit.forwardSlip;
    }
    // One change is allowed, from the rolling slip before the brake to the braking slip; more
    // would mean the force swings to and fro as the car stops.
    EXPECT_LE(flips, 1);
    EXPECT_LT(c.body->velocity().magnitude(), 0.05f);
}

TEST_F(WheelColliderTest, LaunchFromRestDoesNotSpinTheWheelsUp) {
    // 600 N·m per driven wheel is well within the grip of a 375 kg corner: the tyres should not flare.
    WheelChassis c = OnFlatGround();
    c.wheels[0]->ConfigureVehicleSubsteps(40.0f, 100, 20);
    Seconds(1.5f);
    c.SetMotor(600.0f, false, true);
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        WheelHit hit;
        // Skips the first 0.2 s, while the torque takes hold.
        if (i >= 10 && c.wheels[2]->GetGroundHit(hit)) worst = std::max(worst, std::fabs(hit.forwardSlip));
    }
    // Up to the extremum more slip brings more grip, so a wheel below it can hold its torque. The
    // demand of 1 714 N is about 0.47 of the 3 679 N load.
    EXPECT_LT(worst, c.wheels[2]->forwardFriction().extremumSlip);
    EXPECT_GT(ForwardSpeed(c), 3.0f);
}

// However large the torque, a motor with a speed limit never spins its wheel past the limit, within the
// step and over it; the car is driven forwards, not thrown about by a runaway wheel.
TEST_F(WheelColliderTest, AMotorSpeedLimitHoldsForAnyTorque) {
    // From a torque the tyres can hold to one far beyond it, where only the limit keeps the wheel
    // from running away.
    for (float torque : {600.0f, 20000.0f, 1.0e6f}) {
        WheelChassis c = OnFlatGround();
        c.wheels[0]->ConfigureVehicleSubsteps(40.0f, 10, 5);
        Seconds(1.0f);
        const float limit = 400.0f; // rpm
        for (int w : {2, 3}) {
            c.wheels[w]->SetMotorSpeedLimit(limit);
            c.wheels[w]->SetDriveInertia(5.0f);
        }
        c.SetMotor(torque, false, true);
        float fastest = 0.0f;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            fastest = std::max(fastest, c.wheels[2]->rpm());
        }
        // Leaves 0.04 rpm for rounding. At 400 rpm the rim moves at about 14.7 m/s.
        EXPECT_LE(fastest, limit * 1.0001f) << torque;
        EXPECT_GT(ForwardSpeed(c), 3.0f) << torque;
        EXPECT_TRUE(c.body->velocity().IsFinite()) << torque;
    }
}

// A braking motor (negative torque, a wheel turning faster than the limit) slows the wheel to the limit and
// no further: an engine holds its car back down to idle, never pulls it to a stop or backwards.
TEST_F(WheelColliderTest, ABrakingMotorStopsAtItsSpeedLimit) {
    WheelChassis c = OnFlatGround();
    Seconds(1.0f);
    // At 15 m/s a rolling wheel turns at about 409 rpm, well over the 100 rpm limit, so the
    // negative torque has something to slow.
    c.body->SetVelocity(c.root->transform()->forward() * 15.0f);
    for (int w : {2, 3})
        c.wheels[w]->SetMotorSpeedLimit(100.0f);
    c.SetMotor(-5000.0f, false, true);
    Seconds(6.0f);
    // Converts rpm to rim speed: 100 rpm is 10.47 rad/s, or 3.67 m/s at this radius.
    float rimSpeed = c.wheels[2]->rpm() * 2.0f * Mathf::PI / 60.0f * WheelChassis::kRadius;
    EXPECT_NEAR(c.wheels[2]->rpm(), 100.0f, 1.0f);
    EXPECT_NEAR(ForwardSpeed(c), rimSpeed, 0.3f) << "the car is held back to the wheel's speed";
}

// Rolling resistance slows a free-rolling car like a real one (about coefficient × g) and stops it.
TEST_F(WheelColliderTest, RollingResistanceSlowsAndStopsAFreeRollingCar) {
    WheelChassis c = OnFlatGround();
    for (WheelCollider* w : c.wheels)
        w->SetRollingResistance(0.015f);
    Seconds(1.0f);
    c.body->SetVelocity(c.root->transform()->forward() * 5.0f);
    // The wheels are still at rest when the body is given its speed; spinning them up costs some
    // of it, which must not count as rolling resistance.
    Steps(5);
    float v0 = ForwardSpeed(c);
    Seconds(1.0f);
    float decel = v0 - ForwardSpeed(c);
    EXPECT_NEAR(decel, 0.015f * 9.81f, 0.05f);
    // At 0.147 m/s² the car needs about 34 s to lose 5 m/s, so 40 s is enough to see it stop.
    Seconds(40.0f);
    EXPECT_LT(c.body->velocity().magnitude(), 0.001f) << "comes to rest";
}

TEST_F(WheelColliderTest, CurbDoesNotPopTheCar) {
    WheelChassis c = OnFlatGround();
    c.wheels[0]->ConfigureVehicleSubsteps(40.0f, 100, 20);
    Box(Vector3(0, 0.05f, 6), Vector3(6, 0.1f, 3)); // a 10 cm kerb across the path
    Seconds(1.5f);
    c.body->SetVelocity(Vector3(0, 0, 8));
    float highest = 0.0f, fastestUp = 0.0f;
    for (int i = 0; i < 75; ++i) {
        Steps(1);
        highest = std::max(highest, c.root->transform()->position().y);
        fastestUp = std::max(fastestUp, c.body->velocity().y);
    }
    // Ride height 0.5 plus the 0.1 kerb leaves 0.12 m for the springs to overshoot.
    EXPECT_LT(highest, WheelChassis::kRideHeight + 0.1f + 0.12f);
    EXPECT_LT(fastestUp, 1.2f);
    // The kerb reaches from z = 4.5 to 7.5, so the chassis origin has passed its far edge.
    EXPECT_GT(c.root->transform()->position().z, 7.5f); // it went over, on its wheels
    // A cosine of 0.99 is a tilt of about 8°.
    EXPECT_GT(Vector3::Dot(c.root->transform()->up(), Vector3::up()), 0.99f);
}

TEST_F(WheelColliderTest, NonFiniteCommandsAreRefused) {
    WheelChassis c = OnFlatGround();
    LogCapture log;
    float nan = std::numeric_limits<float>::quiet_NaN();
    c.wheels[0]->SetMotorTorque(nan);
    c.wheels[0]->SetSteerAngle(std::numeric_limits<float>::infinity());
    c.wheels[0]->SetBrakeTorque(nan);
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    // A stored NaN would spread through the wheel forces into the body's position, so stepping on
    // shows that nothing was kept.
    Steps(5);
    EXPECT_TRUE(c.root->transform()->position().IsFinite());
}

TEST(WheelFrictionCurveTest, ValidateNamesWhatIsWrong) {
    struct Case {
        WheelFrictionCurve curve;
        const char* says; // empty: usable
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each faulty row spoils one field of a usable curve. An asymptote slip equal to the extremum
    // slip is refused just like a smaller one.
    const Case cases[] = {
        {{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, ""},
        {{0.4f, 0.0f, 0.8f, 0.0f, 0.0f}, ""}, // no grip at all is a curve, not a fault
        {{0.0f, 1.0f, 0.8f, 0.5f, 1.0f}, "extremumSlip"},
        {{-0.1f, 1.0f, 0.8f, 0.5f, 1.0f}, "extremumSlip"},
        {{0.4f, 1.0f, 0.4f, 0.5f, 1.0f}, "asymptoteSlip"},
        {{0.4f, 1.0f, 0.2f, 0.5f, 1.0f}, "asymptoteSlip"},
        {{0.4f, -1.0f, 0.8f, 0.5f, 1.0f}, "extremumValue"},
        {{0.4f, 1.0f, 0.8f, -0.5f, 1.0f}, "asymptoteValue"},
        {{0.4f, 1.0f, 0.8f, 0.5f, -1.0f}, "stiffness"},
        {{nan, 1.0f, 0.8f, 0.5f, 1.0f}, "finite"},
    };
    // Only the field's name is looked for in the message, so its wording may change but it must
    // still say which field is at fault.
    for (const Case& c : cases) {
        std::string wrong = c.curve.Validate();
        if (*c.says == 0)
            EXPECT_EQ(wrong, "") << c.curve.extremumSlip;
        else
            EXPECT_NE(wrong.find(c.says), std::string::npos) << wrong;
    }
}

// A bad curve, set in code or authored in a file, is reported (with the file and place) and the curve in
// force is kept, so the wheel never divides by a zero extremum slip.
TEST_F(WheelColliderTest, ABadFrictionCurveIsReportedAndTheSaneOneKept) {
    WheelChassis c = OnFlatGround();
    WheelCollider& w = *c.wheels[0];
    WheelFrictionCurve before = w.forwardFriction();
    LogCapture log;
    w.SetForwardFriction({0.0f, 1.0f, 0.8f, 0.5f, 1.0f});
    EXPECT_EQ(w.forwardFriction().extremumSlip, before.extremumSlip);
    EXPECT_TRUE(log.Contains("forwardFriction: extremumSlip must be above 0", LogLevel::Error));

    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"};
    // One bad field does not make the load fail: the template still comes back with its wheel, and
    // only that curve falls back to the default.
    GameObject* tyre = db.LoadTemplate("templates/bad_tyre.json");
    ASSERT_NE(tyre, nullptr);
    auto* loaded = tyre->GetComponent<WheelCollider>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->forwardFriction().extremumSlip, WheelCollider().forwardFriction().extremumSlip)
        << "the default curve stays";
    EXPECT_FLOAT_EQ(loaded->sidewaysFriction().extremumValue, 1.2f) << "the sound curve loads";
    EXPECT_TRUE(log.Contains("bad_tyre.json", LogLevel::Error));
    // The path leads to the exact field within the file, so an author can find it without
    // searching.
    EXPECT_TRUE(log.Contains("/components/0/fields/forwardFriction", LogLevel::Error));
}

TEST_F(WheelColliderTest, FrictionCurveShape) {
    WheelFrictionCurve curve; // (0.4, 1) → (0.8, 0.5)
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    // Half-way to the extremum a straight line would give 0.5; the curve rises faster at first and
    // flattens towards its peak.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 0.75f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.4f), 1.0f);
    // Evaluate works on the size of the slip and returns a positive value, so the direction of the
    // force is up to the caller.
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.4f), 1.0f);
    // Half-way down, the value is the mean of 1 and 0.5. Past 0.8 it stays at 0.5.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.6f), 0.75f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 0.5f);
}

// A wheel whose ray only grazes the side of something heavy (here a ball; in a race, the side of another car)
// meets ground that faces across its travel. Coming down onto it, the car and the ball must not part faster
// than the car came: the bump stop's push there turned the car deeper in, fed itself every sub-step and
// launched them; and what a hard landing still makes up beyond the pair's own energy is held by the physics
// step's safety net.
struct SideOnCase {
    const char* name;
    float sink;    // m/s down at the start
    float fastest; // m/s either may reach
};

class WheelAgainstASideOnContact : public PhysicsFixture, public ::testing::WithParamInterface<SideOnCase> {};

TEST_P(WheelAgainstASideOnContact, AddsNoSpeed) {
    const SideOnCase& k = GetParam();
    Ground();
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
    // A narrow shell, so only the front-left wheel's ray meets the ball.
    c.root->transform()->Find("Shell")->GetComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.5f, 4.2f));
    for (WheelCollider* w : c.wheels)
        w->ConfigureVehicleSubsteps(5.0f, 100, 100);
    const float radius = 0.5f, graze = 0.999f; // the ray passes 0.1 % of a radius inside the ball's edge
    const Vector3 frontLeft = WheelChassis::kMounts[0];
    Rigidbody* ball = Ball(Vector3(frontLeft.x - radius * graze, 0.43f, frontLeft.z), radius, 1450.0f)
                          ->GetComponent<Rigidbody>();
    ball->SetUseGravity(false);
    c.body->SetVelocity(Vector3(0, -k.sink, 0));
    float fastest = 0.0f;
    for (int step = 0; step < 50; ++step) {
        Steps(1);
        fastest = std::max({fastest, c.body->velocity().magnitude(), ball->velocity().magnitude()});
    }
    EXPECT_LT(fastest, k.fastest);
}

// Sinking at 3 m/s only the stop could add speed (it reached 5.1 m/s); landing at 6 m/s the net allows a
// step's gravity and drive (2.2 m/s) on top of the pair's energy (it reached 11.1 m/s).
INSTANTIATE_TEST_SUITE_P(Landings, WheelAgainstASideOnContact,
                         ::testing::Values(SideOnCase{"Sinking", 3.0f, 3.0f},
                                           SideOnCase{"LandingHard", 6.0f, 8.2f}),
                         [](const ::testing::TestParamInfo<SideOnCase>& info) { return info.param.name; });

} // namespace
} // namespace crumple::test
