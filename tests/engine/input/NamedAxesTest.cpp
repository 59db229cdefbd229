/*
 * Checks how named axes and buttons turn device state into values. Each test sets keys, pad or
 * mouse on the rig, steps frames, and reads the result by name through Input. Key axes move toward
 * their target by rate times frame time, so their tests depend on the number and length of frames;
 * pad and mouse axes show their value after a single step. Names come from the shipped bindings
 * unless a test sets its own.
 */
#include "InputTestRig.h"
#include "engine/core/Log.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

using testing::InputTestRig;

// Keyboard axes with the default 3 units/s both ways: a held key reaches 1 after 1/3 s, a released one
// falls back to 0 as fast, and each frame's value is the sum of its frame times so far.
struct SmoothingCase {
    const char* what;
    KeyCode key;
    int heldFrames;
    int releasedFrames;
    float dt;
    float expected;
};

class AxisSmoothingTest : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(AxisSmoothingTest, FollowsSensitivityAndGravity) {
    const SmoothingCase& c = GetParam();
    InputTestRig rig;
    rig.Press(c.key);
    for (int i = 0; i < c.heldFrames; ++i)
        rig.Step(c.dt);
    rig.Release(c.key);
    for (int i = 0; i < c.releasedFrames; ++i)
        rig.Step(c.dt);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.expected, 1e-5f);
}

// A 0.02 s frame moves the axis by 3 × 0.02 = 0.06. Seventeen frames would make 1.02, which is
// clamped to 1, and a release of the same length stops at 0 without passing it. The partial
// release goes to -0.3 in five frames and back up by 0.12 to -0.18.
INSTANTIATE_TEST_SUITE_P(
    Table, AxisSmoothingTest,
    ::testing::Values(SmoothingCase{"first frame", KeyCode::RightArrow, 1, 0, 0.02f, 0.06f},
                      SmoothingCase{"five frames", KeyCode::D, 5, 0, 0.02f, 0.3f},
                      SmoothingCase{"left", KeyCode::LeftArrow, 10, 0, 0.02f, -0.6f},
                      SmoothingCase{"full after a third", KeyCode::D, 17, 0, 0.02f, 1.0f},
                      SmoothingCase{"stays full", KeyCode::D, 60, 0, 0.02f, 1.0f},
                      SmoothingCase{"slow frames", KeyCode::D, 2, 0, 0.1f, 0.6f},
                      SmoothingCase{"falls back", KeyCode::D, 60, 10, 0.02f, 0.4f},
                      SmoothingCase{"back to rest", KeyCode::D, 60, 17, 0.02f, 0.0f},
                      SmoothingCase{"partial release", KeyCode::A, 5, 2, 0.02f, -0.18f}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Spaces are the only characters in these labels that a test name cannot hold.
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(NamedAxesTest, RawReadsTheKeysWithoutSmoothing) {
    InputTestRig rig;
    rig.Press(KeyCode::W);
    rig.Step();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.06f, 1e-6f);
    rig.Press(KeyCode::S); // both directions: neutral
    rig.Step();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.0f, 1e-6f); // gravity 3 × 0.02 takes the 0.06 away
}

TEST(NamedAxesTest, SnapStartsAReversalFromZero) {
    InputTestRig rig;
    rig.Press(KeyCode::D);
    for (int i = 0; i < 20; ++i)
        rig.Step();
    // Exact equality is fine here because 20 frames would reach 1.2 and the clamp gives exactly 1.
    ASSERT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    rig.Release(KeyCode::D);
    rig.Press(KeyCode::A);
    rig.Step();
    // Snap drops the old value to 0 as soon as the opposite key is held, and the same frame then
    // moves it by -0.06.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 1e-6f);
}

TEST(NamedAxesTest, WithoutSnapAReversalCrawlsBackThroughZero) {
    InputTestRig rig;
    InputBindings b;
    AxisBinding a;
    a.name = "Turn";
    a.negative = KeyCode::A;
    a.positive = KeyCode::D;
    // With snap off the old value stays: the first frame of the reversal only takes 0.06 from 1,
    // leaving 0.94.
    a.snap = false;
    b.axes.push_back(a);
    rig.input->SetBindings(b);
    rig.Press(KeyCode::D);
    for (int i = 0; i < 20; ++i)
        rig.Step();
    rig.Release(KeyCode::D);
    rig.Press(KeyCode::A);
    rig.Step();
    EXPECT_NEAR(Input::GetAxis("Turn"), 0.94f, 1e-6f);
}

TEST(NamedAxesTest, KeyDeadZoneCutsTheTailOfTheFallBack) {
    InputTestRig rig;
    InputBindings b;
    AxisBinding a;
    a.name = "Turn";
    a.positive = KeyCode::D;
    // The dead zone hides small values but does not stop the smoothing beneath it. The second
    // frame therefore reads 0.18, which is 0.09 twice, and unlike a pad axis the result is not
    // rescaled.
    a.deadZone = 0.1f;
    b.axes.push_back(a);
    rig.input->SetBindings(b);
    rig.Press(KeyCode::D);
    rig.Step(0.03f);
    EXPECT_EQ(Input::GetAxis("Turn"), 0.0f); // 0.09 < 0.1
    rig.Step(0.03f);
    EXPECT_NEAR(Input::GetAxis("Turn"), 0.18f, 1e-6f);
}

// Pad axes: nothing inside the dead zone, then rescaled to reach 1 at full deflection.
TEST(NamedAxesTest, PadAxisDeadZoneAndInversion) {
    struct Case {
        PadAxis axis;
        float raw;
        const char* name;
        float expected;
    };
    // The expected values follow (raw - zone) / (1 - zone). With a stick zone of 0.19, 0.595 gives
    // 0.405 / 0.81 = 0.5; with a trigger zone of 0.05, 0.525 gives 0.475 / 0.95 = 0.5. Changing
    // the zones in the shipped bindings changes these numbers.
    const Case cases[] = {
        {PadAxis::LeftX, 0.15f, "Steer", 0.0f},
        {PadAxis::LeftX, -0.19f, "Steer", 0.0f},
        {PadAxis::LeftX, 0.595f, "Steer", 0.5f},
        {PadAxis::LeftX, -1.0f, "Steer", -1.0f},
        {PadAxis::LeftY, -1.0f, "Vertical", 1.0f}, // stick up reads negative from SDL; up is forward
        {PadAxis::RightTrigger, 1.0f, "Acceleration", 1.0f},
        {PadAxis::RightTrigger, 0.525f, "Acceleration", 0.5f},
        {PadAxis::LeftTrigger, 0.04f, "BrakeReverse", 0.0f},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps one deflection from showing up in the next.
        InputTestRig rig;
        rig.input->devices().SetPadAxis(0, c.axis, c.raw);
        rig.Step();
        EXPECT_NEAR(Input::GetAxis(c.name), c.expected, 1e-5f) << c.name << " " << c.raw;
        // The raw and the smoothed reading agree after one frame, because pad axes are not
        // smoothed.
        EXPECT_NEAR(Input::GetAxisRaw(c.name), c.expected, 1e-5f) << c.name << " " << c.raw;
    }
}

TEST(NamedAxesTest, TheInputPushedFurthestWins) {
    InputTestRig rig;
    rig.Press(KeyCode::W);
    rig.input->devices().SetPadAxis(0, PadAxis::LeftTrigger, 1.0f); // "Vertical" backwards, fully
    rig.Step();
    // Several inputs share this name, and the largest magnitude is taken, not the sum: the keys
    // stand at 0.06, and adding them would give -0.94.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -1.0f, 1e-6f);
    rig.input->devices().SetPadAxis(0, PadAxis::LeftTrigger, 0.0f);
    rig.Step();
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.12f, 1e-6f); // the keys kept smoothing meanwhile
}

TEST(NamedAxesTest, MouseAxesFollowThisFramesDeltaOnly) {
    InputTestRig rig;
    rig.input->devices().MoveMouse({110, 95}, {10, -5});
    rig.input->devices().MoveMouse({130, 95}, {20, 0});
    rig.Step();
    // Movements within one frame add up: 10 + 20 = 30, times a sensitivity of 0.1, is 3.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 3.0f, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -0.5f, 1e-6f);
    rig.Step();
    // The delta is cleared each frame, so a mouse at rest reads zero even though its position has
    // not changed back.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
}

TEST(NamedAxesTest, ButtonsHoldAndEdgeFromAnyOfTheirKeys) {
    InputTestRig rig;
    rig.input->devices().SetPadButton(0, KeyCode::JoystickButton0, true);
    rig.Step();
    EXPECT_TRUE(Input::GetButton("HandBrake"));
    EXPECT_TRUE(Input::GetButtonDown("HandBrake"));
    EXPECT_EQ(Input::GetAxisRaw("HandBrake"), 1.0f);
    rig.Press(KeyCode::Space);
    rig.Step();
    EXPECT_TRUE(Input::GetButtonDown("HandBrake")); // a second key going down is a press of its own
    rig.input->devices().SetPadButton(0, KeyCode::JoystickButton0, false);
    rig.Release(KeyCode::Space);
    rig.Step();
    EXPECT_FALSE(Input::GetButton("HandBrake"));
    // Both keys went up before this frame, so nothing holds the button any more.
    EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
}

TEST(NamedAxesTest, UnknownNamesReadNeutralAndAreReportedOnce) {
    InputTestRig rig;
    // Created after the rig, so messages from loading the bindings are not counted.
    LogCapture log;
    rig.Step();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::GetAxis("Horzontal"), 0.0f);
        EXPECT_FALSE(Input::GetButtonDown("Horzontal"));
    }
    // Six reads through two different functions give one message, so a misspelt name in a
    // per-frame script does not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"Horzontal\" is not set up", LogLevel::Error));
}

TEST(NamedAxesTest, BoundNamesAreKnownBeforeTheFirstFrame) {
    InputTestRig rig;
    LogCapture log;
    // No frame has run yet, so the name must already be known from loading the bindings; otherwise
    // a script reading input early would log a false error.
    EXPECT_EQ(Input::GetAxis("Steer"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace crumple
