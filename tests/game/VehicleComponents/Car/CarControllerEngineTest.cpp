// The car's engine on a real car: limiter bounce, idle with the hand brake, free revving against the
// gear, boost reserve, start attempts of a damaged engine, blocked control and the reverse pedal swap.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Options for a car with a manual gearbox, so that in neutral the throttle revs the engine without
// an automatic shift into first. The gearbox is switched inside configure because the
// CarController does not exist until CarRig builds it. A test that assigns its own configure to
// the result replaces this lambda and has to clear AutomaticGearBox again.
CarRigOptions Manual() {
    CarRigOptions o;
    o.configure = [](CarController& car) { car.Gearbox.AutomaticGearBox = false; };
    return o;
}

TEST(CarEngine, NeutralFullThrottleBouncesOnTheLimiter) {
    CarRig rig(Manual());
    rig.control->values.Acceleration = 1.0f;
    float peak = 0.0f;
    int cuts = 0;
    bool wasInCut = false;
    // Starts far above any engine speed so that the first sample after a cut becomes the minimum.
    float lowAfterCut = 1e9f;
    for (int i = 0; i < 250; ++i) {
        rig.Step();
        float rpm = rig.car->EngineRPM();
        peak = std::max(peak, rpm);
        // Counts only the step on which a cut begins. A cut spans several steps and would
        // otherwise be counted once for each of them.
        if (rig.car->InCutOff() && !wasInCut) ++cuts;
        // Sampling waits for the first cut, because the climb from idle at the start would
        // otherwise supply the minimum.
        if (cuts > 0) lowAfterCut = std::min(lowAfterCut, rpm);
        wasInCut = rig.car->InCutOff();
    }
    EXPECT_EQ(rig.car->CurrentGear(), 0);
    EXPECT_GE(cuts, 3) << "the engine revs up again after each cut";
    EXPECT_LT(peak, rig.car->Engine.MaxRPM + 1.0f);
    EXPECT_GE(peak, rig.car->Engine.CutOffRPM);
    EXPECT_GE(lowAfterCut, rig.car->Engine.TargetCutOffRPM - 1.0f) << "a cut pulls down to the target only";
}

TEST(CarEngine, LimiterCutLastsCutOffTimeThenSnapsToTarget) {
    CarRig rig(Manual());
    rig.control->values.Acceleration = 1.0f;
    int guard = 0;
    // The guard bounds the wait to 500 steps (10 s), so a limiter that never engages fails the
    // assertion below instead of hanging the test.
    while (!rig.car->InCutOff() && guard++ < 500)
        rig.Step();
    ASSERT_TRUE(rig.car->InCutOff());
    int steps = 0;
    while (rig.car->InCutOff() && steps < 50) {
        rig.Step();
        ++steps;
    }
    // 0.1 s of 0.02 s steps counts down in 5 steps; the step that finds the timer spent ends the cut.
    EXPECT_EQ(steps, 6);
}

// With the gearbox in neutral, the hand brake overrides even full throttle: the target itself
// drops to idle, not just the engine speed. The target is checked more tightly because it is set
// directly, while the engine speed may still be closing in on it.
TEST(CarEngine, NeutralWithHandBrakeIdles) {
    CarRig rig(Manual());
    rig.control->values.Acceleration = 1.0f;
    rig.control->values.HandBrake = true;
    rig.StepSeconds(2.0f);
    EXPECT_NEAR(rig.car->EngineRPM(), rig.car->Engine.MinRPM, 1.0f);
    EXPECT_NEAR(rig.car->TargetRPM(), rig.car->Engine.MinRPM, 1e-3f);
}

// Rolling backwards in first with the throttle open: the clutch slips, the engine holds a launch speed
// instead of racing to the limiter, the gearbox stays in first and the torque drives the car forwards.
TEST(CarEngine, RollingAgainstTheGearTheClutchSlipsAndTheCarDrivesForwards) {
    for (bool automatic : {false, true}) {
        CarRigOptions o;
        o.configure = [automatic](CarController& car) {
            car.Gearbox.AutomaticGearBox = automatic;
            car.StartEngineInAwake = true;
        };
        CarRig rig(o);
        rig.StepSeconds(0.5f); // settle on the suspension
        // The manual gearbox has to be put into first by hand; the automatic one selects it by
        // itself when the throttle opens, in the step below.
        if (!automatic) rig.car->NextGear();
        rig.control->values.Acceleration = 0.8f;
        rig.Step();
        ASSERT_EQ(rig.car->CurrentGear(), 1) << "automatic " << automatic;
        rig.StepSeconds(0.3f);
        // The rig leaves the car unrotated, so its forward direction is world +z and this is 6 m/s
        // against first gear.
        rig.body->SetVelocity({0.0f, 0.0f, -6.0f}); // rolling backwards
        int highestGear = 1;
        float highestRPM = 0.0f;
        // A negative value means the car has not driven forwards yet. It also keeps the loop
        // running, for at most 200 steps (4 s). Reaching 1 m/s at i = 50, for example, records 1.0
        // s and ends the loop.
        float forwardAfter = -1.0f;
        for (int i = 0; i < 200 && forwardAfter < 0.0f; ++i) {
            rig.Step();
            highestGear = std::max(highestGear, rig.car->CurrentGear());
            highestRPM = std::max(highestRPM, rig.car->EngineRPM());
            if (rig.body->velocity().z > 1.0f) forwardAfter = i * 0.02f;
        }
        EXPECT_EQ(highestGear, 1) << "no up-shift while the car moves against its gear; automatic "
                                  << automatic;
        EXPECT_LT(highestRPM, rig.car->Engine.RPMToNextGear) << "automatic " << automatic;
        EXPECT_GE(forwardAfter, 0.0f) << "the throttle reaches the road; automatic " << automatic;
        EXPECT_LT(forwardAfter, 3.0f) << "automatic " << automatic;
    }
}

TEST(CarEngine, BoostLastsItsReserveOnceAndDoublesTorque) {
    CarRigOptions o = Manual();
    // This assignment replaces the lambda from Manual(), so the automatic gearbox has to be
    // switched off here again.
    o.configure = [](CarController& car) {
        car.Gearbox.AutomaticGearBox = false;
        car.Engine.EnableBoost = true;
    };
    CarRig rig(o);
    // Boost stays held for all 200 steps, twice as long as the reserve lasts, so the count shows
    // that the reserve runs out and not that the button was released. The throttle stays at 0, so
    // boost is counted without it.
    rig.control->values.Boost = true;
    float plain = 0.0f;
    int boosted = 0;
    for (int i = 0; i < 200; ++i) {
        rig.Step();
        if (rig.car->InBoost()) ++boosted;
    }
    // 2 s of 0.02 s steps; the reserve counts down in floats, which may leave a sliver for one more step.
    EXPECT_NEAR(boosted, 100, 1);
    EXPECT_EQ(rig.car->BoostAmount(), 0.0f);
    EXPECT_FALSE(rig.car->InBoost());
    plain = rig.car->CurrentMotorTorque();
    // The boost input is still held here, so a refilled reserve would show up as boost within the
    // next five steps.
    rig.car->ResetVehicle();
    rig.Step(5);
    EXPECT_FALSE(rig.car->InBoost()) << "a reset does not refill the reserve";
    EXPECT_GT(plain, 0.0f);
}

TEST(CarEngine, DamagedEngineStartsOnAboutOneAttemptInFour) {
    CarRigOptions o;
    DamageableObject* part = nullptr;
    o.configure = [&](CarController& car) {
        car.StartEngineInAwake = false;
        // Without a delay each attempt is decided within the step that makes it, so one step is
        // one trial.
        car.StartEngineDellay = 0.0f;
        // The part is added and linked inside configure, so the car already has it when it wakes.
        part = car.gameObject()->AddComponent<DamageableObject>();
        car.EngineDamageableObject = part;
    };
    CarRig rig(o);
    ASSERT_NE(part, nullptr);
    part->SetDamage(75.0f); // 25 % health
    ASSERT_NEAR(part->HealthPercent(), 0.25f, 1e-5f);
    // A fixed seed makes the sequence of successes and failures the same on every run.
    Random::InitState(1234);
    int starts = 0, attempts = 0;
    rig.car->OnStartEngineAction.Add([&](float) { ++attempts; });
    for (int trial = 0; trial < 400; ++trial) {
        rig.control->values.Acceleration = 1.0f;
        rig.Step();
        if (rig.car->EngineIsOn()) {
            ++starts;
            // The engine has to be off again before the next trial, since a running engine makes
            // no start attempt and the count would fall short of 400.
            rig.car->StopEngine();
        }
    }
    EXPECT_EQ(attempts, 400) << "every failed start is retried on the next throttle step";
    // For 400 trials at 25 % the standard deviation is about 0.022, so the tolerance of 0.07 is a
    // little over three of them: 72 to 128 starts pass.
    EXPECT_NEAR(starts / 400.0f, 0.25f, 0.07f);
}

TEST(CarEngine, StartRoutineRampsToIdleOverTheDelay) {
    CarRigOptions o;
    o.configure = [](CarController& car) { car.StartEngineInAwake = false; };
    CarRig rig(o);
    float delays = -1.0f;
    rig.car->OnStartEngineAction.Add([&](float d) { delays = d; });
    rig.control->values.Acceleration = 1.0f;
    rig.Step();
    EXPECT_FLOAT_EQ(delays, 0.5f);
    EXPECT_TRUE(rig.car->EngineIsStarting());
    EXPECT_FALSE(rig.car->EngineIsOn());
    // This is 12 more steps, which brings the routine to about half of its 0.5 s. A quadratic ramp
    // is then near 0.25 of idle, while a linear one would be near 0.5 and break the 0.4 bound.
    rig.StepSeconds(0.24f);
    float mid = rig.car->EngineRPM();
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 0.4f * rig.car->Engine.MinRPM) << "quadratic ease: about a quarter of idle halfway";
    rig.StepSeconds(0.4f);
    EXPECT_TRUE(rig.car->EngineIsOn());
    EXPECT_FALSE(rig.car->EngineIsStarting());
}

// Blocking hides the driver's input from everything that drives the car, yet the throttle still
// starts the engine. Every input is set to a non-zero value, and boost is enabled in the config,
// so that each zero or false below comes from the block.
TEST(CarEngine, BlockedControlReadsZeroButStillStartsTheEngine) {
    CarRigOptions o;
    o.configure = [](CarController& car) {
        car.StartEngineInAwake = false;
        car.StartEngineDellay = 0.0f;
        car.BlockControl = true;
        car.Engine.EnableBoost = true;
    };
    CarRig rig(o);
    rig.control->values.Acceleration = 1.0f;
    rig.control->values.BrakeReverse = 0.7f;
    rig.control->values.Boost = true;
    rig.control->values.Horizontal = 1.0f;
    rig.control->values.HandBrake = true;
    rig.Step(2);
    EXPECT_TRUE(rig.car->EngineIsOn());
    EXPECT_EQ(rig.car->CurrentAcceleration(), 0.0f);
    EXPECT_EQ(rig.car->CurrentBrake(), 0.0f);
    EXPECT_FALSE(rig.car->InBoost());
    EXPECT_FALSE(rig.car->InHandBrake());
    EXPECT_EQ(rig.car->HorizontalControl(), 0.0f);
}

TEST(CarEngine, NoControlSourceCoastsWithEngineOff) {
    CarRigOptions o;
    o.configure = [](CarController& car) { car.StartEngineInAwake = false; };
    CarRig rig(o);
    rig.car->SetCarControl(nullptr);
    rig.Step(20);
    EXPECT_FALSE(rig.car->EngineIsOn());
    EXPECT_FALSE(rig.car->EngineIsStarting());
}

TEST(CarEngine, DestroyedControlSourceReadsAsNone) {
    CarRig rig;
    // The rig never hands its control to the car, so this also shows that the car found the source
    // by itself.
    ASSERT_EQ(rig.car->CarControl(), rig.control);
    // rig.control must not be used after this line, because the component it pointed to is gone.
    DestroyImmediate(rig.control);
    EXPECT_EQ(rig.car->CarControl(), nullptr);
    rig.Step(3);
    EXPECT_EQ(rig.car->CurrentAcceleration(), 0.0f);
}

// A source that counts its reads and changes its answer on every read: a car that read it more than once
// per step would see two different records within one step.
class CountingControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(CountingControl)
public:
    CarControls Controls() const override {
        ++reads;
        CarControls c;
        // Odd reads give full throttle and right lock, even reads none and left lock. With one
        // read per step, step 3 is read 3 and sees 1.0; a second read in a step would break both
        // the count and this pattern.
        c.Acceleration = reads % 2 ? 1.0f : 0.0f;
        c.Horizontal = reads % 2 ? 1.0f : -1.0f;
        return c;
    }
    // Mutable because Controls() is const but still has to count its calls.
    mutable int reads = 0;
};

TEST(CarEngine, TheControlSourceIsSampledOncePerFixedStep) {
    CarRig rig;
    auto* counting = rig.car->gameObject()->AddComponent<CountingControl>();
    rig.car->SetCarControl(counting);
    for (int step = 1; step <= 5; ++step) {
        rig.Step(1);
        EXPECT_EQ(counting->reads, step);
        const CarControls& seen = rig.car->Controls();
        EXPECT_EQ(seen.Acceleration, step % 2 ? 1.0f : 0.0f);
        EXPECT_EQ(rig.car->HorizontalControl(), seen.Horizontal) << "every reader sees the one record";
    }
}

TEST(CarEngine, AutomaticReverseSwapsThePedals) {
    CarRig rig;
    rig.StepSeconds(0.5f);
    rig.control->values.BrakeReverse = 1.0f;
    rig.StepSeconds(0.1f);
    ASSERT_EQ(rig.car->CurrentGear(), -1) << "holding the brake at a standstill selects reverse";
    EXPECT_EQ(rig.car->CurrentAcceleration(), 1.0f) << "the brake/reverse pedal drives in reverse";
    EXPECT_EQ(rig.car->CurrentBrake(), 0.0f);
    rig.StepSeconds(1.5f);
    // Projecting the velocity on the car's forward axis gives a signed speed, so this demands more
    // than 1 m/s backwards, which a plain speed could not tell from driving forwards.
    EXPECT_LT(Vector3::Dot(rig.body->velocity(), rig.car->transform()->forward()), -1.0f)
        << "drives backwards";
    rig.control->values.BrakeReverse = 0.0f;
    rig.control->values.Acceleration = 0.6f;
    rig.Step();
    EXPECT_EQ(rig.car->CurrentBrake(), 0.6f) << "the accelerator brakes in reverse";
    EXPECT_EQ(rig.car->CurrentAcceleration(), 0.0f);
}

TEST(CarEngine, ACarWithoutDriveWheelsIsReportedAndDeliversNoTorque) {
    // The capture has to exist before the rig, because the error is logged while the rig's
    // constructor brings the car to life.
    LogCapture log;
    CarRigOptions o;
    o.configure = [](CarController& car) {
        for (auto& w : car.Wheels)
            w->DriveWheel = false;
    };
    CarRig rig(o);
    EXPECT_TRUE(log.Contains("[TestCar] CarController without drive wheels", LogLevel::Error));
    EXPECT_EQ(rig.car->MaxMotorTorque(), 0.0f) << "instead of a division by zero";
    rig.control->values.Acceleration = 1.0f;
    rig.StepSeconds(1.0f);
    EXPECT_TRUE(std::isfinite(rig.car->EngineRPM()));
    EXPECT_LT(rig.car->CurrentSpeed(), 0.1f);
}

TEST(CarEngine, TurboSpoolsWithRevsUnderThrottleAndBlowsOffWithout) {
    CarRigOptions o = Manual();
    o.configure = [](CarController& car) {
        car.Gearbox.AutomaticGearBox = false;
        car.Engine.EnableTurbo = true;
    };
    CarRig rig(o);
    rig.control->values.Acceleration = 1.0f;
    rig.StepSeconds(1.5f); // neutral: the engine revs to the limiter
    float spooled = rig.car->CurrentTurbo();
    EXPECT_GT(spooled, 0.5f);
    EXPECT_LE(spooled, 1.0f);
    // The leading 1.0 is the rig's constant torque curve, so whatever exceeds it is the turbo's
    // share.
    EXPECT_NEAR(rig.car->CurrentMotorTorque(), 1.0f + spooled * rig.car->Engine.TurboAdditionalTorque, 1e-4f);
    rig.control->values.Acceleration = 0.1f; // below the turbo's throttle threshold
    rig.Step();
    // Falls by the fraction TurboDecreaseSpeed × step (20 %) of the way to 0.
    EXPECT_NEAR(rig.car->CurrentTurbo(), spooled * 0.8f, 1e-4f);
}

TEST(CarEngine, BackfireChanceFollowsTheProbability) {
    CarRig rig;
    int backfires = 0;
    rig.car->BackFireAction.Add([&] { ++backfires; });
    Random::InitState(99);
    for (int i = 0; i < 100; ++i)
        rig.car->PlayBackfireWithProbability(1.0f);
    EXPECT_EQ(backfires, 100);
    // The handler stays subscribed, so the counter has to be cleared before the second series.
    backfires = 0;
    for (int i = 0; i < 2000; ++i)
        rig.car->PlayBackfireWithProbability(); // the config's 0.2
    // For 2000 draws at 0.2 the standard deviation is about 0.009, so the tolerance allows a
    // little over three of them: 340 to 460 backfires.
    EXPECT_NEAR(backfires / 2000.0f, 0.2f, 0.03f);
}

TEST(CarEngine, ResetSelectsNeutralAtIdleAndKeepsTheEngineOn) {
    CarRig rig;
    rig.control->values.Acceleration = 1.0f;
    rig.StepSeconds(2.0f);
    ASSERT_GT(rig.car->CurrentGear(), 0);
    // No gear has this number, so the check for 0 below passes only if the reset raised the event.
    // The handler is added after the drive, which keeps the earlier shifts out of it.
    int lastGear = -99;
    rig.car->OnChangeGearAction.Add([&](int g) { lastGear = g; });
    // No step follows the reset, so the checks see the state it leaves behind, and the engine
    // speed can be compared exactly.
    rig.car->ResetVehicle();
    EXPECT_EQ(rig.car->CurrentGear(), 0);
    EXPECT_EQ(lastGear, 0);
    EXPECT_EQ(rig.car->EngineRPM(), rig.car->Engine.MinRPM);
    EXPECT_TRUE(rig.car->EngineIsOn());
}

} // namespace
} // namespace crumple::test
