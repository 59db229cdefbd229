// The car's arithmetic rules, one table each: gear ratios, down-shift, traction control, speed limit,
// ABS release threshold, over-speed torque, drift limit and the steering-wheel model.
#include "engine/core/Mathf.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(CarControllerRules, GearRatioTableHoldsReverseNeutralAndForwardGearsTimesFinalDrive) {
    GearboxConfig gearbox;
    gearbox.GearsRatio = {3.5f, 2.0f, 1.4f, 1.0f};
    gearbox.MainRatio = 3.7f;
    gearbox.ReversGearRatio = 3.2f;
    std::vector<float> expected = {-11.84f, 0.0f, 12.95f, 7.4f, 5.18f, 3.7f};
    std::vector<float> table = CarController::BuildAllGearsRatio(gearbox);
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_NEAR(table[i], expected[i], 1e-4f) << "index " << i;

    GearboxConfig empty; // no forward gears: reverse and neutral only
    EXPECT_EQ(CarController::BuildAllGearsRatio(empty).size(), 2u);
}

TEST(CarControllerRules, DownShiftWhenTheLowerGearKeepsTheEngineBelowTheUpShiftPoint) {
    struct Case {
        float rpm, lower, ratio;
        bool down;
    } cases[] = {
        {6000.0f, 7.4f, 5.18f, false}, // 6000 × 7.4 / 5.18 + 500 ≈ 9071: stays in third
        {4000.0f, 7.4f, 5.18f, true},  // 4000 × 7.4 / 5.18 + 500 ≈ 6214 < 6500: drops to second
        {690.0f, 0.0f, 12.95f, true},  // from first the lower ratio is neutral's 0 (idle decides)
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarController::DownShiftWanted(c.rpm, c.lower, c.ratio, 6500.0f, 500.0f), c.down) << c.rpm;
}

TEST(CarControllerRules, TractionControlScalesTorqueDownWithDriveWheelSlip) {
    struct Case {
        float tcs, slip, factor;
    } cases[] = {
        {1.0f, 1.25f, 0.5f}, {1.0f, 1.0f, 1.0f},  {1.0f, 1.5f, 0.0f},
        {1.0f, 0.0f, 1.0f},  {0.5f, 1.25f, 1.0f}, // full torque up to slip 1.5 − TCS/2
        {0.5f, 1.6f, 0.3f},  {2.0f, 0.6f, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CarController::TCSFactor(c.tcs, c.slip), c.factor, 1e-5f) << c.tcs << " / " << c.slip;
}

TEST(CarControllerRules, SpeedLimitFadesTorqueFromHalfTheLimitToTheLimit) {
    struct Case {
        float limit, speed, factor;
    } cases[] = {
        {40.0f, 0.0f, 1.0f},  {40.0f, 20.0f, 1.0f}, {40.0f, 30.0f, 0.5f},
        {40.0f, 40.0f, 0.0f}, {40.0f, 55.0f, 0.0f}, {0.0f, 500.0f, 1.0f}, // 0 disables
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CarController::SpeedLimitFactor(c.limit, c.speed), c.factor, 1e-5f) << c.speed;
}

TEST(CarControllerRules, ABSThresholdFallsWithStrength) {
    EXPECT_NEAR(CarController::ABSThreshold(1.0f), 1.6f, 1e-5f);
    EXPECT_NEAR(CarController::ABSThreshold(0.5f), 2.2f, 1e-5f);
}

TEST(CarControllerRules, EngineBrakingRisesWithEngineSpeedAndTheWheelsImplyTheRevs) {
    EXPECT_EQ(CarController::EngineBrakeTorque(0.0f, 7000.0f, 200.0f), 0.0f);
    EXPECT_NEAR(CarController::EngineBrakeTorque(3500.0f, 7000.0f, 200.0f), 20.0f, 1e-3f);
    EXPECT_NEAR(CarController::EngineBrakeTorque(9000.0f, 7000.0f, 200.0f), 40.0f, 1e-3f)
        << "capped at the limit";
    EXPECT_EQ(CarController::EngineBrakeTorque(3000.0f, 0.0f, 200.0f), 0.0f);
    EXPECT_EQ(CarController::ImpliedEngineRPM(200.0f, 15.0f), 3000.0f);
    EXPECT_LT(CarController::ImpliedEngineRPM(-100.0f, 15.0f), 0.0f) << "rolling against the gear";
    EXPECT_GT(CarController::ImpliedEngineRPM(-100.0f, -13.0f), 0.0f) << "reverse gear, rolling back";
}

TEST(CarControllerRules, DriftLimitDampsYawFullyAtTheLimitAngle) {
    struct Case {
        float angle, factor;
    } cases[] = {{0.0f, 1.0f}, {20.0f, 1.0f}, {30.0f, 0.5f}, {40.0f, 0.0f}, {75.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CarController::DriftLimitFactor(40.0f, c.angle), c.factor, 1e-5f) << c.angle;
}

TEST(CarControllerRules, SteeringWheelModelTurnsAboutItsBackAxis) {
    Quaternion q = CarController::SteerWheelRotation(0.0f, 12.5f, 25.0f, 450.0f);
    float angle;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 135.0f, 0.01f) << "225° about (0,0,-1) is 135° about (0,0,1)";
    EXPECT_NEAR(axis.z, 1.0f, 1e-4f);
    // The same turn after the start tilt about the right axis.
    Quaternion tilted = CarController::SteerWheelRotation(20.0f, 12.5f, 25.0f, 450.0f);
    Quaternion expected =
        Quaternion::AngleAxis(20.0f, Vector3::right()) * Quaternion::AngleAxis(225.0f, Vector3::back());
    EXPECT_TRUE(tilted == expected);
    // No lock authored: the wheel stays at its start angle instead of turning by a division by zero.
    EXPECT_TRUE(CarController::SteerWheelRotation(0.0f, 5.0f, 0.0f, 450.0f) == Quaternion::identity());
}

} // namespace
} // namespace crumple::test
