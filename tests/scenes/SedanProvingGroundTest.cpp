// The sedan on the proving ground: scenarios that catch a badly behaved car. Each one drives the real
// template through the real physics, headless with fixed frames.
#include "engine/core/Random.h"
#include "game/RunHarness/CarTelemetry.h"
#include "tests/scenes/ProvingGround.h"
#include <algorithm>
#include <deque>
#include <vector>

namespace crumple::test {
namespace {

// Factor from km/h to m/s, so 100 km/h becomes about 27.8 m/s. Speeds in these tests stay in m/s,
// and only printouts and the top speed limits go back through 3.6.
constexpr float kKph = 1.0f / 3.6f;
constexpr float kG = 9.81f;
using L = ProvingGroundLayout;

// One gear change as the gearbox callback sees it: the test's own clock in seconds, the gear
// changed to, and the engine speed when the callback runs.
struct Shift {
    float t;
    int to;
    float rpm;
};

TEST(SedanProvingGround, FullThrottleFromRestReaches100InSixToTenSecondsShiftingCleanly) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    std::vector<Shift> shifts;
    float t = 0.0f;
    // The callback holds references to the list and the clock and stays registered for both runs
    // below, so the later up-shifts land in the same list with continuing times.
    pg.car->OnChangeGearAction.Add([&](int g) { shifts.push_back({t, g, pg.car->EngineRPM()}); });
    pg.control->values.Acceleration = 1.0f;
    // The run ends at the first frame at 100 km/h or at the 15 s limit, so a car that never gets
    // there fails the upper bound. The per-frame callback advances the clock that stamps the
    // shifts.
    float time100 = pg.Run(
        15.0f, [&] { return pg.car->CurrentSpeed() >= 100.0f * kKph; }, [&] { t += 0.02f; });
    EXPECT_GE(time100, 6.0f);
    EXPECT_LE(time100, 10.0f);
    // Keep going to see the higher up-shifts.
    pg.Run(15.0f, {}, [&] { t += 0.02f; });
    std::printf("[ measured ] 0-100 km/h: %.2f s; shifts:", time100);
    for (const Shift& s : shifts)
        std::printf(" %d@%.2fs/%.0frpm", s.to, s.t, s.rpm);
    std::printf("\n");

    const float upAt = pg.car->Engine.RPMToNextGear;
    int last = 0;
    for (size_t i = 0; i < shifts.size(); ++i) {
        const Shift& s = shifts[i];
        // Engaging first from neutral is exempt from the rpm limits, because it does not happen at
        // the up-shift speed. A list that opens with gear 2 misses this branch and fails, since
        // last + 1 is still 1.
        if (s.to == 1 && last == 0) {
            last = 1;
            continue; // first gear engaged from neutral
        }
        EXPECT_EQ(s.to, last + 1) << "only up-shifts under full throttle, one gear at a time (shift " << i
                                  << ")";
        EXPECT_GE(s.rpm, upAt - 1.0f) << "shift " << i;
        EXPECT_LE(s.rpm, pg.car->Engine.CutOffRPM + 1.0f) << "shift " << i;
        // The next shift is judged against the gear really reached, so one skipped gear is
        // reported once: 1, 3, 4 fails at 3 and passes at 4.
        last = s.to;
    }
    // Also catches an empty list, for which the loop checks nothing and last stays 0.
    EXPECT_GE(last, 3);
}

TEST(SedanProvingGround, BrakingFrom100WithABSStopsWithin45mWithoutLocking) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(pg.AccelerateTo(100.0f * kKph));
    pg.control->Release();
    pg.control->values.BrakeReverse = 1.0f;
    Vector3 start = pg.position();
    int lockedRun = 0, longestLock = 0, absSteps = 0;
    pg.Run(
        10.0f, [&] { return pg.car->CurrentSpeed() < 0.3f; },
        [&] {
            float v = pg.car->CurrentSpeed();
            bool locked = false;
            for (const Ref<Wheel>& w : pg.car->Wheels) {
                // Speed of the tyre's rim in m/s from the wheel's rpm: 600 rpm on a 0.3 m radius
                // is 62.8 rad/s, or about 18.8 m/s. The absolute value makes a wheel turning
                // backwards count as turning.
                float rim = std::fabs(w->RPM()) * 2.0f * Mathf::PI / 60.0f * w->Radius();
                // A wheel counts as locked when its rim moves at under a tenth of the car's speed,
                // for example below 2 m/s at 20 m/s. Below 5 m/s nothing is judged, as wheels come
                // to a halt there in any good stop.
                if (v > 5.0f && rim < 0.1f * v) locked = true;
            }
            // Counts consecutive steps with at least one locked wheel. Different wheels locking in
            // turn extend the same run, and one step with no locked wheel starts it again from
            // zero.
            lockedRun = locked ? lockedRun + 1 : 0;
            longestLock = std::max(longestLock, lockedRun);
            if (pg.car->ABSIsActive()) ++absSteps;
        });
    float distance = (pg.position() - start).magnitude();
    std::printf("[ measured ] 100-0 km/h: %.1f m, ABS active in %d steps, longest lock %d steps\n", distance,
                absSteps, longestLock);
    // The run can also end on its 10 s limit, so the distance only means a stopping distance if
    // the car has really stopped.
    EXPECT_LT(pg.car->CurrentSpeed(), 0.3f);
    EXPECT_LE(distance, 45.0f);
    EXPECT_LE(longestLock, 10) << "a wheel stayed locked for more than 0.2 s, longer than an ABS cycle";
}

TEST(SedanProvingGround, TopSpeedOnTheStraightIsThatOfASedan) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 0.0f}, 0.0f);
    pg.control->values.Acceleration = 1.0f;
    float top = 0.0f;
    // The highest speed on the way is kept, not the last one. The run ends at the end of the
    // straight, or after 80 s for a car too slow to get there.
    pg.Run(
        80.0f, [&] { return pg.position().z > L::StraightLength; },
        [&] { top = std::max(top, pg.car->CurrentSpeed()); });
    std::printf("[ measured ] top speed: %.1f km/h (gear %d, %.0f rpm)\n", top * 3.6f, pg.car->CurrentGear(),
                pg.car->EngineRPM());
    EXPECT_GE(top * 3.6f, 170.0f);
    EXPECT_LE(top * 3.6f, 240.0f);
}

// The steady circle on the skidpad with the target speed rising until the car slides.
TEST(SedanProvingGround, SteadyCircleOnTheSkidpadHoldsAbout0Point9G) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    const float r = L::SkidpadRadius;
    bool slid = false;
    const float best = pg.SkidpadLateral(slid);
    std::printf("[ measured ] skidpad r=%.0f m: %.2f g before sliding\n", r, best / kG);
    // Without a slide the best value would only be the fastest circle tried, not the limit of the
    // grip, and the range below would prove nothing.
    EXPECT_TRUE(slid) << "the target speed rose beyond the grip";
    EXPECT_GE(best / kG, 0.8f);
    EXPECT_LE(best / kG, 1.1f);
}

TEST(SedanProvingGround, HandBrakeTurnAt50RotatesPast90AndRecovers) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 0.0f}, 0.0f);
    ASSERT_TRUE(pg.AccelerateTo(50.0f * kKph));
    float startHeading = pg.heading();
    float turned = 0.0f, previous = startHeading;
    pg.control->Release();
    pg.control->values.Horizontal = -1.0f;
    pg.control->values.HandBrake = true;
    pg.Run(
        2.5f, [&] { return std::fabs(turned) > 120.0f; },
        [&] {
            // Adding up the signed change of each step keeps the direction of the turn, left being
            // negative, and lets the total grow past half a turn.
            turned += HeadingDelta(previous, pg.heading());
            previous = pg.heading();
        });
    // One more step with the same inputs, after which the heading change since the last callback
    // is added, so the total matches where the car now points.
    pg.Step();
    turned += HeadingDelta(previous, pg.heading());
    std::printf("[ measured ] hand-brake turn at 50 km/h: %.0f degrees\n", turned);
    EXPECT_LT(turned, -90.0f) << "turned left by more than 90 degrees";

    // Let go of everything: the slide dies out and the car rolls straight on, forwards or backwards (after
    // turning past 90 degrees it may be rolling backwards), or stands.
    pg.control->Release();
    // The angle may be near 0 or near 180 degrees: 175 gives min(175, 5) = 5 and counts as
    // straight. Below 1 m/s the direction of travel says little, so any angle passes. The yaw rate
    // must be low as well, because a spinning car passes through straight for a moment.
    auto recovered = [&] {
        float va = std::fabs(pg.car->VelocityAngle());
        bool straight = pg.car->CurrentSpeed() < 1.0f || std::min(va, 180.0f - va) < 10.0f;
        return straight && std::fabs(pg.body()->angularVelocity().y) < 0.1f;
    };
    float settled = pg.Run(5.0f, recovered);
    std::printf("[ measured ] recovered %.2f s after letting go\n", settled);
    EXPECT_LT(settled, 5.0f) << "the slide dies out after letting go";
    EXPECT_GT(Vector3::Dot(pg.car->transform()->up(), Vector3::up()), 0.95f) << "and stays on its wheels";
}

// Rear-wheel drive: full throttle with the wheel turned in second gear steps the tail out; counter-steering
// holds the slide and letting go straightens the car up again.
// With traction control off (the sedan's own keeps a keyboard player from spinning out).
TEST(SedanProvingGround, PowerOversteerSlidesAndRecovers) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.car->Steer.TCS = 0.0f;
    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(pg.AccelerateTo(8.0f));
    pg.control->values.Acceleration = 0.2f;
    pg.Run(1.0f, {});
    // The slide is provoked and reported in first gear, so the test stops here if the gearbox has
    // already moved on.
    ASSERT_EQ(pg.car->CurrentGear(), 1);
    float slide = 0.0f;
    pg.control->values.Acceleration = 1.0f;
    pg.control->values.Horizontal = -1.0f;
    pg.Run(1.2f, {}, [&] { slide = std::max(slide, std::fabs(pg.car->VelocityAngle())); });
    pg.control->values.Horizontal = 0.3f; // counter-steer
    // The maximum carries on from the power phase, so the 90 degree limit below covers the
    // counter-steering too.
    pg.Run(2.0f, {}, [&] { slide = std::max(slide, std::fabs(pg.car->VelocityAngle())); });
    std::printf("[ measured ] power slide in first gear: %.0f degrees\n", slide);
    EXPECT_GT(slide, 15.0f) << "the tail steps out under power";
    EXPECT_LT(slide, 90.0f) << "and the slide is held, not a spin";
    pg.control->Release();
    // Stricter than the recovery after the hand-brake turn: the angle must come back to near 0, so
    // a car rolling backwards does not count as recovered.
    float settled = pg.Run(4.0f, [&] {
        return std::fabs(pg.car->VelocityAngle()) < 5.0f && std::fabs(pg.body()->angularVelocity().y) < 0.1f;
    });
    EXPECT_LT(settled, 4.0f) << "letting go straightens the car up";
}

TEST(SedanProvingGround, ParkedOnTheSlopeWithTheHandBrakeStays) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    const Vector3 s = L::SlopeCentre;
    // Negative pitch lifts the nose. A grade of 0.2, for example, gives atan(0.2), about 11.3
    // degrees, so a pitch of -11.3.
    float pitch = -std::atan(L::SlopeGrade) * Mathf::Rad2Deg; // nose up the slope
    pg.control->values.HandBrake = true;
    pg.car->ResetVehicle();
    // The pose is set after the reset so that it is the one that stands. The car starts 1 m above
    // the slope's centre, already tilted to match, and drops onto it during the settling steps.
    pg.body()->SetPosition({s.x, s.y + 1.0f, s.z});
    pg.body()->SetRotation(Quaternion::Euler(pitch, 0.0f, 0.0f));
    pg.body()->SetVelocity(Vector3::zero());
    pg.Step(100); // settle on the slope
    Vector3 parked = pg.position();
    ASSERT_TRUE(pg.car->VehicleIsGrounded());
    // Makes sure the car stands on the ramp before the creep is measured; a car that had slid off
    // could also lie still and pass.
    ASSERT_NEAR(parked.y, s.y, 0.3) << "standing on the ramp (the car's origin is at its wheels' contact)";
    pg.Step(500);
    float moved = (pg.position() - parked).magnitude();
    std::printf("[ measured ] slope %.0f%% with hand brake: moved %.2f mm in 10 s\n", L::SlopeGrade * 100.0f,
                moved * 1000.0f);
    EXPECT_LT(moved, 0.01f);
}

TEST(SedanProvingGround, FiveMinutesOfRandomInputStayFinite) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    pg.Place({0.0f, 0.5f, 100.0f}, 0.0f, 0.2f);
    // A fixed seed on the test's own generator makes a failure repeatable. The number of draws
    // depends on earlier draws, so adding or reordering one changes the whole sequence after it.
    Random random(20261223u);
    float nextChange = 0.0f, t = 0.0f;
    int bad = 0;
    const int steps = 5 * 60 * 50;
    // 15,000 steps of 0.02 s. The loop ends at the first bad step, because non-finite values tend
    // to persist and would repeat the failure on every later step.
    for (int i = 0; i < steps && bad == 0; ++i) {
        if (t >= nextChange) {
            pg.control->values.Acceleration = random.value() < 0.6f ? random.value() : 0.0f;
            pg.control->values.BrakeReverse = random.value() < 0.3f ? random.value() : 0.0f;
            pg.control->values.Horizontal = random.Range(-1.0f, 1.0f);
            pg.control->values.HandBrake = random.value() < 0.15f;
            pg.control->values.Boost = random.value() < 0.1f;
            if (random.value() < 0.05f) pg.car->NextGear();
            if (random.value() < 0.05f) pg.car->PrevGear();
            if (random.value() < 0.02f) pg.car->ResetVehicle();
            // Each set of inputs is held for 0.2 to 2 s, long enough for the car to respond.
            // Throttle, brake and hand brake are drawn separately and may overlap.
            nextChange = t + random.Range(0.2f, 2.0f);
        }
        pg.Step();
        t += ProvingGround::kFrame;
        Vector3 p = pg.position();
        Vector3 v = pg.body()->velocity();
        Vector3 w = pg.body()->angularVelocity();
        float values[] = {pg.car->EngineRPM(),         pg.car->TargetRPM(),          pg.car->EngineLoad(),
                          pg.car->CurrentSteerAngle(), pg.car->VelocityAngle(),      pg.car->CurrentTurbo(),
                          pg.car->TCSMultiplayer(),    pg.car->CurrentMotorTorque(), pg.car->CurrentSpeed()};
        bool finite = p.IsFinite() && v.IsFinite() && w.IsFinite();
        for (float f : values)
            finite = finite && std::isfinite(f);
        for (const Ref<Wheel>& wheel : pg.car->Wheels)
            finite = finite && std::isfinite(wheel->RPM()) && std::isfinite(wheel->ForwardSlipNormalized()) &&
                     std::isfinite(wheel->SidewaysSlipNormalized());
        if (!finite) {
            ++bad;
            ADD_FAILURE() << "non-finite state at t = " << t << " s";
        }
    }
}

// Every surface patch gives the wheels standing on it its own surface record; the apron is asphalt.
TEST(SedanProvingGround, EachSurfacePatchIsTheSurfaceItNames) {
    struct Case {
        Vector3 at;
        GroundType type;
    } cases[] = {
        {{60.0f, 0.5f, 60.0f}, GroundType::Ground},  {{60.0f, 0.5f, 105.0f}, GroundType::Sand},
        {{60.0f, 0.5f, 150.0f}, GroundType::Gravel}, {{60.0f, 0.5f, 195.0f}, GroundType::Dirt},
        {{60.0f, 0.5f, 240.0f}, GroundType::Desert}, {{30.0f, 0.5f, 400.0f}, GroundType::Asphalt},
    };
    for (const Case& c : cases) {
        ProvingGround pg; // a fresh scene per place: the car is teleported only once
        ASSERT_TRUE(pg.ok());
        pg.Place(c.at, 0.0f);
        for (const Ref<Wheel>& w : pg.car->Wheels) {
            ASSERT_TRUE(w->IsGrounded()) << "patch at z = " << c.at.z;
            // Must stay an ASSERT: the next line dereferences the record.
            ASSERT_TRUE(w->CurrentGroundConfig());
            EXPECT_EQ(w->CurrentGroundConfig()->GroundType, c.type) << "patch at z = " << c.at.z;
        }
    }
}

// The same drive twice in one process gives the same telemetry, row for row.
TEST(SedanProvingGround, TheSameDriveRunsTheSameWayTwice) {
    auto drive = [] {
        ProvingGround pg;
        // An ASSERT cannot be used in a lambda that returns a value, so a failed set-up returns no
        // rows and the row count check below reports it.
        if (!pg.ok()) return std::vector<std::string>{};
        auto* telemetry = pg.car->gameObject()->AddComponent<CarTelemetry>();
        telemetry->SetCar(pg.car);
        telemetry->SetKeepRows(true);
        // Seeded inside each drive; otherwise the second would go on from where the first left the
        // shared generator and could differ for that reason alone.
        Random::InitState(7u); // backfires draw from the shared source
        pg.Run(12.0f, {}, [&] {
            // The clock is the number of rows recorded so far, so 100 rows mean 2.0 s. The inputs
            // depend on nothing but this time, which makes them the same in both drives.
            float t = static_cast<float>(telemetry->rows().size()) * ProvingGround::kFrame;
            pg.control->values.Acceleration = t < 6.0f ? 1.0f : 0.3f;
            pg.control->values.Horizontal = t > 4.0f ? std::sin(t * 1.7f) : 0.0f;
            pg.control->values.HandBrake = t > 8.0f && t < 8.6f;
            pg.control->values.BrakeReverse = t > 10.0f ? 0.8f : 0.0f;
        });
        std::vector<std::string> rows;
        for (const TelemetryRow& r : telemetry->rows())
            rows.push_back(CarTelemetry::FormatRow(r));
        return rows;
    };
    std::vector<std::string> first = drive(), second = drive();
    // 12 s at 0.02 s per step is 600 rows. Fixing the number also stops two empty drives from
    // passing as equal.
    ASSERT_EQ(first.size(), 600u);
    ASSERT_EQ(second.size(), first.size());
    // Rows are compared as text, so equality holds to the precision FormatRow writes. Stopping at
    // the first difference shows where the drives part.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "row " << i;
}

} // namespace
} // namespace crumple::test
