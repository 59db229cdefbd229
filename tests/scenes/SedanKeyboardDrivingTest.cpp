// The sedan as a keyboard player drives it: W held, steering keys tapped or held (the key axis ramps at
// its bindings' 3 units/s), the throttle reaching the road, an honest gearbox and rev counter, and a car
// that coasts to a stop and stays stopped. Each case drives the real template through the real physics.
#include "engine/core/Mathf.h"
#include "tests/scenes/ProvingGround.h"
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace crumple::test {
namespace {

constexpr float kKph = 1.0f / 3.6f;
constexpr float kKeyRamp = 3.0f; // units/s: the keyboard steering axis of the shipped bindings

struct SteerRun {
    float maxSlideDeg = 0.0f; // largest velocity angle seen
    float turnedDeg = 0.0f;   // heading change, signed
    float endForward = 0.0f;  // forward speed at the end (m/s)
};

// Full throttle to `kph`, then the steering key `dir` (+1 right) for `holdSeconds`, then `afterSeconds` more
// with W still held.
SteerRun SteerWithWHeld(float kph, float dir, float holdSeconds, float afterSeconds) {
    ProvingGround pg;
    SteerRun r;
    if (!pg.ok()) return r;
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    if (!pg.AccelerateTo(kph * kKph)) return r;
    float axis = 0.0f, previous = pg.heading(), t = 0.0f;
    pg.Run(holdSeconds + afterSeconds, {}, [&] {
        axis = Mathf::MoveTowards(axis, t < holdSeconds ? dir : 0.0f, kKeyRamp * ProvingGround::kFrame);
        pg.control->values.Horizontal = axis;
        t += ProvingGround::kFrame;
        r.maxSlideDeg = std::max(r.maxSlideDeg, std::fabs(pg.car->VelocityAngle()));
        r.turnedDeg += HeadingDelta(previous, pg.heading());
        previous = pg.heading();
    });
    r.endForward = pg.forwardSpeed();
    return r;
}

// The fault this guards against: a short full-lock tap at town speeds spun the car about 260°, after
// which it rolled backwards for seconds with W held.
TEST(SedanKeyboard, AFullLockTapTurnsTheCarAndItKeepsDrivingForward) {
    struct Case {
        float kph, seconds, dir;
    };
    const Case cases[] = {{40, 1.5f, 1},  {40, 0.5f, -1}, {60, 1.0f, 1},
                          {60, 1.5f, -1}, {80, 0.5f, 1},  {80, 1.5f, -1}};
    for (const Case& c : cases) {
        SteerRun r = SteerWithWHeld(c.kph, c.dir, c.seconds, 4.0f);
        std::printf(
            "[ measured ] tap %.1f s at %.0f km/h, dir %+.0f: turned %.0f deg, slide %.0f deg, %.1f m/s\n",
            c.seconds, c.kph, c.dir, r.turnedDeg, r.maxSlideDeg, r.endForward);
        EXPECT_GT(r.turnedDeg * c.dir, 5.0f) << c.kph << " km/h " << c.seconds << " s: the car turns";
        EXPECT_LT(r.turnedDeg * c.dir, 120.0f) << c.kph << " km/h " << c.seconds << " s: no spin";
        EXPECT_LT(r.maxSlideDeg, 45.0f) << c.kph << " km/h " << c.seconds << " s";
        EXPECT_GT(r.endForward, 0.8f * c.kph * kKph) << c.kph << " km/h " << c.seconds << " s: drives on";
    }
}

TEST(SedanKeyboard, AHeldSteeringKeyGivesASustainedTurn) {
    for (float kph : {40.0f, 90.0f, 130.0f}) {
        SteerRun r = SteerWithWHeld(kph, -1.0f, 6.0f, 0.0f);
        std::printf("[ measured ] held left at %.0f km/h: turned %.0f deg in 6 s, slide %.0f deg\n", kph,
                    r.turnedDeg, r.maxSlideDeg);
        EXPECT_LT(r.turnedDeg, -30.0f) << kph << " km/h: keeps turning";
        EXPECT_LT(r.maxSlideDeg, 45.0f) << kph << " km/h: a turn, not a spin";
        EXPECT_GT(r.endForward, 5.0f) << kph << " km/h";
    }
}

// A bend taken at speed needs the lock to reach the tyres' grip: full lock held at town, main-road and
// motorway speeds (the throttle holding the speed, as a driver does through a long bend) must corner at
// three quarters of a g or more and stay a turn. The lock that once faded to a degree at 100 km/h gave
// 0.58 g and put every fast bend off the road.
TEST(SedanKeyboard, FullLockHeldAtSpeedCornersNearTheTyresGrip) {
    constexpr float kG = 9.81f;
    for (float kph : {50.0f, 100.0f, 140.0f}) {
        ProvingGround pg;
        ASSERT_TRUE(pg.ok());
        pg.Place({-400.0f, 0.5f, -400.0f}, 0.0f); // open apron: room for a 200 m circle
        ASSERT_TRUE(pg.AccelerateTo(kph * kKph, 40.0f)) << kph << " km/h";
        const float target = pg.car->CurrentSpeed();
        float axis = 0.0f, t = 0.0f, previous = pg.heading(), turned = 0.0f, maxSlide = 0.0f;
        float lateralSum = 0.0f, lowest = target;
        int samples = 0;
        Vector3 lastVelocity = pg.body()->velocity();
        pg.Run(6.0f, {}, [&] {
            axis = Mathf::MoveTowards(axis, 1.0f, kKeyRamp * ProvingGround::kFrame);
            pg.control->values.Horizontal = axis;
            float v = pg.car->CurrentSpeed();
            pg.control->values.Acceleration = Mathf::Clamp(0.5f * (target - v) + 0.4f, 0.0f, 1.0f);
            Vector3 velocity = pg.body()->velocity();
            if (t > 2.0f) { // past the turn-in: the steady part of the bend
                Vector3 a = (velocity - lastVelocity) / ProvingGround::kFrame;
                Vector3 along = Vector3(velocity.x, 0.0f, velocity.z).normalized();
                Vector3 flat(a.x, 0.0f, a.z);
                lateralSum += (flat - along * Vector3::Dot(flat, along)).magnitude();
                ++samples;
                lowest = std::min(lowest, v);
            }
            lastVelocity = velocity;
            maxSlide = std::max(maxSlide, std::fabs(pg.car->VelocityAngle()));
            turned += HeadingDelta(previous, pg.heading());
            previous = pg.heading();
            t += ProvingGround::kFrame;
        });
        float g = lateralSum / std::max(samples, 1) / kG;
        std::printf(
            "[ measured ] full lock held at %.0f km/h: %.2f g, turned %.0f deg in 6 s, slide %.0f deg, "
            "slowest %.0f km/h, steer %.1f deg\n",
            kph, g, turned, maxSlide, lowest * 3.6f, pg.car->CurrentSteerAngle());
        EXPECT_GE(g, 0.75f) << kph << " km/h";
        EXPECT_GT(turned, 60.0f) << kph << " km/h: keeps turning right";
        EXPECT_LT(maxSlide, 30.0f) << kph << " km/h: a turn, not a spin";
        EXPECT_GT(lowest, 0.7f * target) << kph << " km/h: the bend is held at speed";
    }
}

// Traction control trims the torque smoothly instead of switching it off and on.
TEST(SedanKeyboard, ALaunchWithTractionControlPullsSmoothly) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    pg.control->values.Acceleration = 1.0f;
    std::vector<float> accel;
    float previous = pg.forwardSpeed(), t = 0.0f;
    pg.Run(2.5f, {}, [&] {
        t += ProvingGround::kFrame;
        float v = pg.forwardSpeed();
        // Gear changes cut the drive on purpose; judge the pull in gear.
        if (t > 0.3f && !pg.car->InChangeGear()) accel.push_back((v - previous) / ProvingGround::kFrame);
        previous = v;
    });
    ASSERT_GT(accel.size(), 50u);
    // Five-step means: the signal a passenger feels, without the sub-step ripple of the contact.
    std::vector<float> smooth;
    for (size_t i = 0; i + 5 <= accel.size(); i += 5)
        smooth.push_back(std::accumulate(accel.begin() + i, accel.begin() + i + 5, 0.0f) / 5.0f);
    float mean = std::accumulate(smooth.begin(), smooth.end(), 0.0f) / smooth.size();
    auto [lo, hi] = std::minmax_element(smooth.begin(), smooth.end());
    std::printf("[ measured ] launch: mean %.2f m/s^2, range %.2f..%.2f\n", mean, *lo, *hi);
    EXPECT_GT(mean, 3.0f);
    EXPECT_LT(*hi - mean, 0.3f * mean);
    EXPECT_LT(mean - *lo, 0.3f * mean);
}

// Throttle that never reaches the road is a fault: a huge torque must still drive the car forwards.
TEST(SedanKeyboard, AnyEngineTorqueDrivesTheCarForwardsInFirst) {
    for (float torque : {380.0f, 800.0f, 2500.0f, 6000.0f}) {
        ProvingGround pg;
        ASSERT_TRUE(pg.ok());
        pg.car->Engine.MaxMotorTorque = torque;
        pg.car->Awake(); // share the new torque out to the drive wheels
        pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
        Vector3 start = pg.position();
        pg.control->values.Acceleration = 1.0f;
        pg.Run(5.0f, {});
        float travelled = pg.position().z - start.z;
        std::printf("[ measured ] %.0f N*m: %.1f m in 5 s, %.1f m/s\n", torque, travelled, pg.forwardSpeed());
        EXPECT_GT(travelled, 40.0f) << torque << " N*m";
        EXPECT_GT(pg.forwardSpeed(), 15.0f) << torque << " N*m";
        for (const Ref<Wheel>& w : pg.car->DriveWheels())
            EXPECT_LT(std::fabs(w->RPM() * pg.car->AllGearsRatio()[pg.car->CurrentGearIndex()]),
                      pg.car->Engine.CutOffRPM + 1.0f)
                << "the drive spins no wheel past the rev limit";
    }
}

// Under hard braking from speed the automatic gearbox steps down, never into a gear in which the rolling
// wheels would over-rev, and the rev counter reads what the gear and the wheels imply: the rolling speed
// of the drive wheels (the road speed while the brakes hold them back), within 5 % above 2,800 rpm.
TEST(SedanKeyboard, BrakingDownShiftsNeverOverRevAndTheRevCounterTellsTheTruth) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(pg.AccelerateTo(120.0f * kKph, 40.0f));
    pg.control->Release();
    pg.control->values.BrakeReverse = 1.0f;
    pg.Step(); // the rev counter of the last step under throttle
    float worstImplied = 0.0f, worstGap = 0.0f;
    int lowestGear = 99;
    bool wasChanging = false;
    pg.Run(
        8.0f, [&] { return pg.car->CurrentSpeed() < 2.0f; },
        [&] {
            pg.Step(); // read after the step, as the rev counter and the wheels stand now
            int gear = pg.car->CurrentGear();
            // The engine catches the wheels the step after the clutch closes again.
            bool changing = pg.car->InChangeGear() || wasChanging;
            wasChanging = pg.car->InChangeGear();
            if (gear < 1 || changing) return;
            lowestGear = std::min(lowestGear, gear);
            float ratio = pg.car->AllGearsRatio()[pg.car->CurrentGearIndex()];
            float radius = pg.car->DriveWheels().front()->Radius();
            float rolling = pg.forwardSpeed() / radius * 60.0f / (2.0f * Mathf::PI) * ratio;
            worstImplied = std::max(worstImplied, rolling);
            if (rolling > 2800.0f)
                worstGap = std::max(worstGap, std::fabs(pg.car->EngineRPM() - rolling) / rolling);
        });
    std::printf(
        "[ measured ] braking from 120: highest implied %.0f rpm, rev counter off by %.1f %%, down to %d\n",
        worstImplied, 100.0f * worstGap, lowestGear);
    EXPECT_LT(worstImplied, pg.car->Engine.CutOffRPM);
    EXPECT_LT(worstGap, 0.05f);
    EXPECT_LE(lowestGear, 2) << "it does step down";
}

// Rolling resistance and engine braking bring a coasting car to rest; left alone it stays at rest, and
// so does a car just reset.
TEST(SedanKeyboard, ACoastingCarStopsAndAParkedOneStaysPut) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(pg.AccelerateTo(50.0f * kKph));
    pg.control->Release();
    Vector3 from = pg.position();
    float took = pg.Run(120.0f, [&] { return pg.body()->velocity().magnitude() < 0.001f; });
    float distance = (pg.position() - from).magnitude();
    std::printf("[ measured ] coasting from 50 km/h: %.0f m, %.1f s to rest\n", distance, took);
    EXPECT_LT(distance, 400.0f);
    EXPECT_LT(took, 90.0f);

    for (bool reset : {false, true}) {
        if (reset) pg.car->ResetVehicle();
        pg.Run(5.0f, {});
        float speed = pg.body()->velocity().magnitude();
        std::printf("[ measured ] %s: %.5f m/s after 5 s\n", reset ? "after a reset" : "left alone", speed);
        EXPECT_LT(speed, 0.001f) << (reset ? "after a reset" : "left alone");
    }
}

} // namespace
} // namespace crumple::test
