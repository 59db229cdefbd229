// Gearbox, brakes and steering of a real car on the ground plane.
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Drives a simulated car in fixed steps of 0.02 s and checks its gears, wheel torques and steering
// angle. A test adjusts the car in configure, usually lets it stand for 0.3 s, then writes pedal
// and steering values to rig.control, which take effect when the rig steps. Gear calls such as
// NextGear act at once. Rear and Front pick one wheel from each axle; the rear one is driven and
// the front one is not, so comparing them shows which wheels a rule applies to. Several tests set
// the body's velocity directly to reach a speed without accelerating.
Wheel* Rear(CarRig& rig) {
    return rig.wheels[2];
}
Wheel* Front(CarRig& rig) {
    return rig.wheels[0];
}

TEST(CarGearbox, NextGearIsIgnoredInTopGearAndDuringAChange) {
    CarRigOptions o;
    // With the automatic on, the gearbox would choose gears itself and disturb the sequence.
    o.configure = [](CarController& car) { car.Gearbox.AutomaticGearBox = false; };
    CarRig rig(o);
    int events = 0;
    // Counting events shows that an ignored request is silent as well as without effect on the
    // gear.
    rig.car->OnChangeGearAction.Add([&](int) { ++events; });
    rig.car->NextGear();
    rig.car->NextGear(); // within the change time
    EXPECT_EQ(rig.car->CurrentGear(), 1);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(rig.car->InChangeGear());
    for (int g = 2; g <= 4; ++g) {
        // Slightly longer than the 0.3 s gear change, so the next request is accepted.
        rig.StepSeconds(0.32f);
        rig.car->NextGear();
        EXPECT_EQ(rig.car->CurrentGear(), g);
    }
    rig.StepSeconds(0.32f);
    rig.car->NextGear();
    EXPECT_EQ(rig.car->CurrentGear(), 4) << "top gear";
    // One event for first gear and three from the loop; the request in top gear added none.
    EXPECT_EQ(events, 4);
    // The index is the gear plus one: reverse -1 is 0, neutral is 1 and fourth is 5.
    EXPECT_EQ(rig.car->CurrentGearIndex(), 5);
    // Down to reverse; reverse is as low as it goes.
    for (int g = 3; g >= -1; --g) {
        // Five calls lead from fourth through neutral to reverse, with a pause after each for the
        // change to finish.
        rig.car->PrevGear();
        rig.StepSeconds(0.22f);
    }
    EXPECT_EQ(rig.car->CurrentGear(), -1);
    EXPECT_EQ(rig.car->CurrentGearIndex(), 0);
    rig.car->PrevGear();
    EXPECT_EQ(rig.car->CurrentGear(), -1);
}

TEST(CarGearbox, NoTorqueWhileAGearChangeRuns) {
    CarRigOptions o;
    o.configure = [](CarController& car) {
        car.Gearbox.AutomaticGearBox = false;
        // Turbo is enabled so that the zero expected during the change is not merely the result of
        // having no turbo.
        car.Engine.EnableTurbo = true;
    };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    rig.car->NextGear();
    // Full throttle is applied after the change has begun, so the missing torque is due to the
    // change.
    rig.control->values.Acceleration = 1.0f;
    rig.Step();
    EXPECT_EQ(Rear(rig)->WheelCollider()->motorTorque(), 0.0f);
    EXPECT_EQ(rig.car->CurrentTurbo(), 0.0f) << "the turbo target is 0 during a change";
    rig.StepSeconds(0.34f); // the 0.3 s change, and one step to deliver torque again
    EXPECT_GT(Rear(rig)->WheelCollider()->motorTorque(), 0.0f);
    EXPECT_EQ(Front(rig)->WheelCollider()->motorTorque(), 0.0f) << "front wheels are not driven";
}

TEST(CarGearbox, AutomaticPicksFirstOnThrottleAndUpShiftsNearTheThreshold) {
    CarRig rig;
    rig.StepSeconds(0.3f);
    rig.control->values.Acceleration = 1.0f;
    float rpmAtShift = 0.0f;
    rig.car->OnChangeGearAction.Add([&](int g) {
        // Stays 0 if second gear is never reached, which then fails the lower limit below.
        if (g == 2) rpmAtShift = rig.car->EngineRPM();
    });
    rig.Step();
    EXPECT_EQ(rig.car->CurrentGear(), 1);
    rig.StepSeconds(6.0f);
    EXPECT_GE(rig.car->CurrentGear(), 2);
    EXPECT_GT(rpmAtShift, rig.car->Engine.RPMToNextGear);
    EXPECT_LT(rpmAtShift, rig.car->Engine.CutOffRPM + 1.0f);
}

TEST(CarGearbox, ManualShiftOnAnAutomaticIsUndoneOnceTheChangeEnds) {
    CarRig rig;
    rig.StepSeconds(0.3f);
    // Light throttle keeps the revs low enough for the automatic to prefer first gear.
    rig.control->values.Acceleration = 0.2f;
    rig.Step();
    ASSERT_EQ(rig.car->CurrentGear(), 1);
    rig.StepSeconds(0.5f);
    rig.car->NextGear(); // second at low revs, by hand
    EXPECT_EQ(rig.car->CurrentGear(), 2);
    // 0.2 s lies inside the 0.3 s change; the further 0.3 s below goes past its end.
    rig.StepSeconds(0.2f);
    EXPECT_EQ(rig.car->CurrentGear(), 2) << "held while the change runs";
    rig.StepSeconds(0.3f);
    EXPECT_EQ(rig.car->CurrentGear(), 1)
        << "the automatic drops back: first keeps the engine below the up-shift";
}

TEST(CarGearbox, NoUpShiftWhileAirborne) {
    CarRigOptions o;
    o.ground = false;
    CarRig rig(o);
    // With no ground to land on, gravity would make the car fall throughout the test.
    rig.body->SetUseGravity(false);
    rig.control->values.Acceleration = 1.0f;
    rig.StepSeconds(2.0f);
    EXPECT_EQ(rig.car->CurrentGear(), 1);
    // Shows that the revs did pass the shift point, so staying in first is not explained by a slow
    // engine.
    EXPECT_GT(rig.car->EngineRPM(), rig.car->Engine.RPMToNextGear) << "the free wheels rev the engine";
}

TEST(CarGearbox, NoUpShiftWhileTheDriveWheelsSlip) {
    CarRigOptions o;
    o.configure = [](CarController& car) {
        car.Engine.MaxMotorTorque = 3000.0f; // far beyond the grip of the rear tyres
        for (auto& w : car.Wheels)
            if (w->DriveWheel) w->MaxBrakeTorque = 0.0f;
    };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    rig.control->values.Acceleration = 1.0f;
    bool shiftedWhileSlipping = false;
    for (int i = 0; i < 150; ++i) {
        // Slip and gear are sampled before the step and compared after it, so a shift is judged by
        // the slip the car had going in.
        bool slipping =
            Rear(rig)->ForwardSlipNormalized() > 0.9f || rig.wheels[3]->ForwardSlipNormalized() > 0.9f;
        int gear = rig.car->CurrentGear();
        rig.Step();
        // The check on gear leaves out the change from neutral to first, which throttle causes
        // regardless of slip.
        if (slipping && rig.car->CurrentGear() > gear && gear >= 1) shiftedWhileSlipping = true;
    }
    EXPECT_FALSE(shiftedWhileSlipping);
}

TEST(CarBrakes, BothPedalsAtLowSpeedHoldTheCarOnTheUndrivenWheels) {
    CarRig rig;
    rig.StepSeconds(0.3f);
    rig.control->values.Acceleration = 1.0f;
    rig.control->values.BrakeReverse = 1.0f;
    rig.Step(2);
    // Confirms the low-speed case, as the rule for both pedals changes at 5.
    ASSERT_LT(rig.car->CurrentSpeed(), 5.0f);
    // The driven wheels stay unbraked and can spin while the front wheels hold the car at full
    // brake torque.
    EXPECT_EQ(Rear(rig)->CurrentBrakeTorque(), 0.0f);
    EXPECT_EQ(Front(rig)->CurrentBrakeTorque(), Front(rig)->MaxBrakeTorque);
}

TEST(CarBrakes, BothPedalsAtSpeedBrakeEveryWheel) {
    CarRig rig;
    rig.StepSeconds(0.3f);
    rig.body->SetVelocity({0.0f, 0.0f, 8.0f});
    rig.control->values.Acceleration = 1.0f;
    rig.control->values.BrakeReverse = 0.5f;
    rig.Step();
    ASSERT_GE(rig.car->CurrentSpeed(), 5.0f);
    EXPECT_EQ(Rear(rig)->CurrentBrakeTorque(), 0.5f * Rear(rig)->MaxBrakeTorque);
    EXPECT_EQ(Front(rig)->CurrentBrakeTorque(), 0.5f * Front(rig)->MaxBrakeTorque);
}

TEST(CarBrakes, HandBrakeOverridesTheFootBrake) {
    CarRig rig;
    rig.control->values.BrakeReverse = 0.4f;
    rig.control->values.HandBrake = true;
    rig.Step();
    EXPECT_EQ(Rear(rig)->CurrentBrakeTorque(), Rear(rig)->MaxBrakeTorque);
    // The foot brake alone would give the front wheels 0.4 of their maximum; zero shows that the
    // hand brake replaces it and is not added to it.
    EXPECT_EQ(Front(rig)->CurrentBrakeTorque(), 0.0f);
}

TEST(CarBrakes, ABSReleasesLockingWheels) {
    // Runs the same stop with a given ABS strength and returns how many steps had ABS active and
    // how many had a locked front wheel.
    auto run = [](float abs) {
        CarRigOptions o;
        o.configure = [abs](CarController& car) {
            car.Steer.ABS = abs;
            for (auto& w : car.Wheels)
                w->MaxBrakeTorque = 20000.0f;
        };
        CarRig rig(o);
        rig.StepSeconds(0.3f);
        rig.body->SetVelocity({0.0f, 0.0f, 20.0f});
        rig.car->SetCurrentGear(3);
        rig.Step(); // the car measures its new speed
        rig.control->values.BrakeReverse = 1.0f;
        int active = 0, lockedSteps = 0;
        // Ends after 60 steps, or 1.2 s, or once the car is nearly stopped, so that wheels at rest
        // are not counted as locked.
        for (int i = 0; i < 60 && rig.car->CurrentSpeed() > 3.0f; ++i) {
            rig.Step();
            if (rig.car->ABSIsActive()) ++active;
            // A wheel that barely turns while the car still moves is locked.
            if (std::fabs(Front(rig)->RPM()) < 1.0f) ++lockedSteps;
        }
        return std::pair{active, lockedSteps};
    };
    auto [activeWith, lockedWith] = run(1.0f);
    auto [activeWithout, lockedWithout] = run(0.0f);
    EXPECT_GT(activeWith, 0);
    EXPECT_EQ(activeWithout, 0);
    EXPECT_GT(lockedWithout, 10) << "without ABS the over-strong brakes lock the wheels";
    EXPECT_LT(lockedWith, lockedWithout / 2);
}

TEST(CarSteering, SpeedLimitCurveReducesLockAndSteeringSpeed) {
    CarRigOptions o;
    o.configure = [](CarController& car) {
        car.Steer.SteerLimitCurve = AnimationCurve::Linear(0.0f, 1.0f, 50.0f, 0.0f); // 0.4 at 30 m/s
        // A constant 50 degrees per second over the range 0 to 180, the same in both directions,
        // so the rate is known.
        car.Steer.SteerChangeSpeedToVelocity = AnimationCurve::Constant(0.0f, 180.0f, 50.0f);
        car.Steer.SteerChangeSpeedFromVelocity = AnimationCurve::Constant(0.0f, 180.0f, 50.0f);
        // Slide help would add its own angle and hide the effect of the limit curve.
        car.Steer.HelpDriftIntensity = 0.0f;
    };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    rig.body->SetVelocity({0.0f, 0.0f, 30.0f});
    rig.control->values.Horizontal = 1.0f;
    rig.Step();
    float firstStep = rig.car->CurrentSteerAngle();
    // At 30 m/s the curve gives 1 - 30/50 = 0.4, so one step turns the wheels 0.4 × 50 × 0.02 =
    // 0.4 degrees.
    EXPECT_NEAR(firstStep, 0.4f * 50.0f * 0.02f, 0.1f) << "steering speed × lock factor";
    float maxAngle = 0.0f;
    for (int i = 0; i < 40; ++i) {
        // Resetting the velocity along the car's heading holds the speed at 30 and keeps a slide
        // from building up as it turns.
        rig.body->SetVelocity(rig.car->transform()->forward() * 30.0f);
        rig.Step();
        maxAngle = std::max(maxAngle, rig.car->CurrentSteerAngle());
    }
    // The full lock of 25 degrees times 0.4 gives 10. At 0.4 degrees a step that takes 25 steps,
    // well within the loop.
    EXPECT_NEAR(maxAngle, 10.0f, 0.8f);
}

TEST(CarSteering, NoSlideHelpInNeutral) {
    CarRigOptions o;
    o.configure = [](CarController& car) { car.Gearbox.AutomaticGearBox = false; };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    rig.body->SetVelocity({4.0f, 0.0f, 10.0f}); // sliding about 22° to the right
    rig.Step();
    ASSERT_GT(rig.car->VelocityAngle(), 10.0f);
    // Neutral: no help angle, only the slide correction from the change of the velocity angle.
    float correction = (rig.car->VelocityAngle() - rig.car->PrevVelocityAngle()) * 25.0f / 90.0f;
    // The correction scales the change in velocity angle by 25/90: a jump of 21.8 degrees would
    // steer about 6.1.
    EXPECT_NEAR(rig.car->CurrentSteerAngle(), correction, 1e-3f);
}

TEST(CarSteering, SlideHelpCountersTheSlideInAForwardGear) {
    CarRigOptions o;
    o.configure = [](CarController& car) { car.Gearbox.AutomaticGearBox = false; };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    // First gear is what separates this case from the neutral one above; the sideways velocity is
    // the same.
    rig.car->NextGear();
    rig.body->SetVelocity({4.0f, 0.0f, 10.0f});
    rig.Step(3);
    EXPECT_GT(rig.car->CurrentSteerAngle(), 5.0f) << "steers towards the slide";
}

TEST(CarSteering, StandstillBurnoutSpinsTheCarWithTheSteering) {
    CarRigOptions o;
    o.configure = [](CarController& car) {
        car.Steer.HandBrakeAngularHelpCurve = AnimationCurve::Constant(0.0f, 10.0f, 2.0f);
    };
    CarRig rig(o);
    rig.StepSeconds(0.3f);
    rig.control->values.Acceleration = 1.0f;
    // Both pedals at standstill hold the front wheels while the rear ones are driven; the hand
    // brake is not used.
    rig.control->values.BrakeReverse = 1.0f;
    rig.control->values.Horizontal = 1.0f;
    rig.Step(5);
    EXPECT_GT(rig.body->angularVelocity().y, 0.05f) << "spun to the right";
}

TEST(CarSteering, SteeringWheelModelFollowsTheSteerAngle) {
    Transform* steerWheel = nullptr;
    CarRigOptions o;
    o.configure = [&](CarController& car) {
        GameObject* model = car.gameObject()->scene()->CreateGameObject("SteerWheel", car.transform());
        model->transform()->SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
        steerWheel = model->transform();
        car.SteerWheel = steerWheel;
        car.SteerWheelMaxAngle = 450.0f;
    };
    CarRig rig(o);
    // The model's own tilt is already stored once the rig is built, before the first step.
    EXPECT_NEAR(rig.car->SteerWheelStartXAngle, 20.0f, 1e-3f);
    rig.control->values.Horizontal = 0.5f;
    rig.StepSeconds(1.0f);
    // Half input gives half of the 25 degree lock; one second is enough for the steering to arrive
    // there.
    ASSERT_NEAR(rig.car->CurrentSteerAngle(), 12.5f, 1e-3f);
    EXPECT_TRUE(steerWheel->localRotation() ==
                CarController::SteerWheelRotation(20.0f, 12.5f, 25.0f, 450.0f));
}

} // namespace
} // namespace crumple::test
