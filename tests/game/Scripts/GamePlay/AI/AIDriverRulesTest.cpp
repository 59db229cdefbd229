// The drivers' rules as tables: target speeds, pedals, following a car ahead, the sideways choice of the
// race driver and the drift entry.
#include "game/Scripts/GamePlay/AI/DriftAIControl.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include <gtest/gtest.h>

namespace crumple::test {

// The expected values follow the distance of |angle| / 30 from 1, capped at 1: 15 gives |0.5 - 1|
// = 0.5, 45 gives |1.5 - 1| = 0.5, and 120 would give 3 but stays at 1. The sign of the angle does
// not matter.
TEST(AIDriverRules, TurnFactorFallsToTheLookAngleAndRisesBeyondIt) {
    struct Case {
        float angle, expected;
    };
    const Case cases[] = {{0, 1}, {15, 0.5f}, {-15, 0.5f}, {30, 0}, {45, 0.5f}, {60, 1}, {120, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BaseAIControl::TurnSpeedFactor(c.angle, 30.0f), c.expected) << c.angle;
    // Race target speed with MinSpeed 6, the limit 30 and MaxSpeed 80.
    EXPECT_FLOAT_EQ(RaceAIControl::TargetSpeed(0, 30, 6, 80, 30), 30.0f);
    // The turn factor is 0.5 here, so the speed is 6 + 0.5 * (30 - 6) = 18. At 30 degrees the
    // factor is 0 and MinSpeed is left.
    EXPECT_FLOAT_EQ(RaceAIControl::TargetSpeed(15, 30, 6, 80, 30), 18.0f)
        << "halfway between MinSpeed and the limit";
    EXPECT_FLOAT_EQ(RaceAIControl::TargetSpeed(30, 30, 6, 80, 30), 6.0f);
    EXPECT_FLOAT_EQ(RaceAIControl::TargetSpeed(0, 30, 6, 25, 30), 25.0f) << "never above MaxSpeed";
}

// The values fit (target - v) / v, held within -1 and 1: 30 at 45 gives -15 / 45, and 30 at 200
// gives -170 / 200 = -0.85. Standing still needs its own rule, since v would divide by zero: full
// throttle with a target, full brake without one.
TEST(AIDriverRules, PedalTowardsTheTargetSpeed) {
    struct Case {
        float target, v, expected;
    };
    const Case cases[] = {{30, 15, 1.0f}, {30, 45, -1.0f / 3.0f}, {30, 30, 0.0f}, {30, 200, -0.85f},
                          {30, 0, 1.0f},  {0, 0, -1.0f},          {0, 10, -1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(BaseAIControl::PedalTowards(c.target, c.v), c.expected, 1e-6f)
            << c.target << " at " << c.v;
}

// Angle times gain over the largest steering angle: 8.25 * 2 / 33 = 0.5. For -40 the result would
// be about -2.4, so it is held at -1, and a largest angle of 0 must not be divided by.
TEST(AIDriverRules, SteeringFollowsTheAngleWithinFullLock) {
    EXPECT_FLOAT_EQ(BaseAIControl::SteerFor(8.25f, 33.0f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(BaseAIControl::SteerFor(-40.0f, 33.0f, 2.0f), -1.0f);
    EXPECT_FLOAT_EQ(BaseAIControl::SteerFor(10.0f, 0.0f, 2.0f), 0.0f) << "a car that cannot steer gets none";
}

TEST(AIDriverRules, FollowingACarAhead) {
    // Race: 5 m behind a car at 10 m/s, own target 30, aggressiveness 0.5 -> a = 20, b = 22.
    EXPECT_NEAR(RaceAIControl::SpeedBehind(30, 10, 5, 0.5f, 15), 22.0f, 1e-5f);
    // The weighted speed lies between the car ahead and the own target: 10 + 0.5 * (30 - 10) = 20.
    // At 5 m the result is a fifth of the way from there back to 30, which gives 22.
    EXPECT_NEAR(RaceAIControl::SpeedBehind(30, 10, 1, 0.5f, 15), 20.0f, 1e-5f)
        << "close up: the weighted speed";
    EXPECT_NEAR(RaceAIControl::SpeedBehind(30, 10, 17, 0.5f, 15), 30.0f, 1e-5f) << "out of range: ignored";
    // Aggressiveness 1 puts the weighted speed at the own target, so the distance no longer
    // matters.
    EXPECT_NEAR(RaceAIControl::SpeedBehind(30, 10, 5, 1.0f, 15), 30.0f, 1e-5f) << "fully aggressive";
    EXPECT_NEAR(RaceAIControl::SpeedBehind(30, 50, 5, 0.0f, 15), 30.0f, 1e-5f)
        << "a faster car ahead never speeds it up";
    // Drift: 7.5 m behind a car at 10 m/s with own target 30 and a 15 m ray -> 20.
    EXPECT_NEAR(DriftAIControl::SpeedBehind(30, 10, 7.5f, 15), 20.0f, 1e-5f);
}

// The result is an offset from the racing line, negative to the left. Rays at the front corners
// decide first, then the centre ray; with nothing ahead the car returns to 0 unless another car is
// on that side.
TEST(AIDriverRules, SidewaysTargetFromTheRays) {
    using View = RaceAIControl::RayView;
    struct Case {
        const char* what;
        // In the order the rows use: left corner, right corner and centre hit, the distances at
        // the two corners, then a car on the left and on the right.
        View view;
        float current;
        float offsetToTarget;
        // Decides only when both corners are hit and offsetToTarget is 0.
        bool coin;
        float expected;
    };
    // Unequal on purpose, so a result that mixes up the two sides cannot pass.
    const float left = 2.0f, right = 3.0f;
    const Case cases[] = {
        {"both corners, left nearer: pass right", {true, true, false, 4, 9}, 0, 5, false, right},
        {"both corners, right nearer: pass left", {true, true, false, 9, 4}, 0, 5, false, -left},
        {"both corners, no look-ahead offset: the coin (heads)",
         {true, true, false, 4, 9},
         0,
         0,
         true,
         right},
        {"both corners, no look-ahead offset: the coin (tails)",
         {true, true, false, 4, 9},
         0,
         0,
         false,
         -left},
        {"only the left corner: to the right zone", {true, false, false, 4, 0}, 0, 5, false, right},
        {"only the right corner: to the left zone", {false, true, false, 0, 4}, 0, 5, false, -left},
        {"only the centre, already right: keep right", {false, false, true}, 0.5f, 5, false, right},
        {"only the centre, on the line: go left", {false, false, true}, 0, 5, false, -left},
        {"nothing ahead, right of the line, left side clear: back", {}, 1.5f, 5, false, 0},
        {"nothing ahead, right of the line, car on the left: hold",
         {false, false, false, 0, 0, true, false},
         1.5f,
         5,
         false,
         1.5f},
        {"nothing ahead, left of the line, car on the right: hold",
         {false, false, false, 0, 0, false, true},
         -1.0f,
         5,
         false,
         -1.0f},
        {"nothing ahead, left of the line, right side clear: back",
         {false, false, false, 0, 0, true, false},
         -1.0f,
         5,
         false,
         0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(
            RaceAIControl::SidewaysTarget(c.view, c.current, left, right, c.offsetToTarget, c.coin),
            c.expected)
            << c.what;
    EXPECT_FLOAT_EQ(RaceAIControl::OffsetRate(false, 5, 15), 0.2f) << "nothing that moves ahead";
    // 1 - 3 / 15 = 0.8, so the rate grows as the gap shrinks.
    EXPECT_NEAR(RaceAIControl::OffsetRate(true, 3, 15), 0.8f, 1e-6f) << "the closer the body, the faster";
}

TEST(AIDriverRules, DriftEntryTradesTheBrakeForTheHandBrake) {
    struct Case {
        const char* what;
        // p is what the normal pedal law asks for, alpha the angle of the turn, tested against 30
        // below, and velocityAngle how far the car is already sliding.
        float p, alpha, velocityAngle;
        float vertical;
        bool handBrake;
    };
    const Case cases[] = {
        {"hairpin, straight, too fast: hand brake and no pedal", -0.4f, 50, 0, 0.0f, true},
        {"hairpin, straight, a little fast: neither brake", -0.05f, 50, 0, 0.0f, false},
        {"hairpin, straight, too slow: throttle", 0.3f, 50, 0, 0.3f, false},
        {"hairpin, already sliding: the normal pedal law brakes", -0.4f, 50, 20, -0.4f, false},
        {"gentle turn: the normal pedal law", -0.4f, 20, 0, -0.4f, false},
        {"straight, far too fast: full brake at most", -3.0f, 0, 0, -1.0f, false},
    };
    // The hand brake needs three things at once: a turn beyond 30, a car not yet sliding, and p
    // clearly below zero. At -0.05 the pedal is still dropped but the hand brake stays off.
    for (const Case& c : cases) {
        DriftAIControl::Pedals out = DriftAIControl::DriftPedals(c.p, c.alpha, 30.0f, c.velocityAngle);
        EXPECT_FLOAT_EQ(out.vertical, c.vertical) << c.what;
        EXPECT_EQ(out.handBrake, c.handBrake) << c.what;
    }
}

} // namespace crumple::test
