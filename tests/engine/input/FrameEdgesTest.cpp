/*
 * Follows key presses from the device state to what game code sees through Input. A press or
 * release is recorded between frames, rig.Step runs one frame, and a probe component notes what
 * its Update and FixedUpdate read. Update sees an edge for one frame, whereas fixed steps, which
 * may run several times or not at all in a frame, must see it once in total. The last tests read
 * Input without an input system, and check the UI hook, mouse buttons and missing touches.
 */
#include "InputTestRig.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

using testing::InputTestRig;

// Counts what Update and FixedUpdate see of the Space key and the "Jump" button.
class EdgeProbe : public Behaviour {
    CRUMPLE_COMPONENT(EdgeProbe)
public:
    void FixedUpdate() override {
        // A true result adds 1, so these are totals of fixed steps that saw the edge, and a
        // repeated edge shows up as 2 or more.
        fixedDowns += Input::GetKeyDown(KeyCode::Space);
        fixedUps += Input::GetKeyUp(KeyCode::Space);
        fixedButtonDowns += Input::GetButtonDown("Jump");
        ++fixedSteps;
    }
    // These fields are overwritten on each call, so they describe the latest frame only, unlike
    // the running totals of FixedUpdate.
    void Update() override {
        updateDown = Input::GetKeyDown(KeyCode::Space);
        updateUp = Input::GetKeyUp(KeyCode::Space);
        updateHeld = Input::GetKey(KeyCode::Space);
    }
    int fixedDowns = 0, fixedUps = 0, fixedButtonDowns = 0, fixedSteps = 0;
    bool updateDown = false, updateUp = false, updateHeld = false;
};

class FrameEdgesTest : public ::testing::Test {
protected:
    // The rig has to be declared before the probe, because members initialise in declaration order
    // and the probe is created inside the rig's engine. Each test gets a new fixture, so the
    // counters start at zero.
    InputTestRig rig;
    EdgeProbe* probe = rig.engine.activeScene().CreateGameObject("probe")->AddComponent<EdgeProbe>();
};

TEST_F(FrameEdgesTest, DownAndUpLastExactlyOneFrame) {
    rig.Step();
    rig.Press(KeyCode::Space);
    rig.Step();
    EXPECT_TRUE(probe->updateDown);
    EXPECT_TRUE(probe->updateHeld);
    rig.Step();
    EXPECT_FALSE(probe->updateDown);
    EXPECT_TRUE(probe->updateHeld);
    rig.Release(KeyCode::Space);
    rig.Step();
    EXPECT_TRUE(probe->updateUp);
    EXPECT_FALSE(probe->updateHeld);
    rig.Step();
    EXPECT_FALSE(probe->updateUp);
}

// By the time the frame runs the key is up again, so comparing key states frame by frame would
// miss the tap. The edges have to be recorded as the events arrive.
TEST_F(FrameEdgesTest, ATapBetweenTwoFramesStillShowsBothEdges) {
    rig.Step();
    rig.Press(KeyCode::Space);
    rig.Release(KeyCode::Space);
    rig.Step();
    EXPECT_TRUE(probe->updateDown);
    EXPECT_TRUE(probe->updateUp);
    EXPECT_FALSE(probe->updateHeld);
}

TEST_F(FrameEdgesTest, RepeatedDownReportsCarryNoNewEdge) {
    rig.Press(KeyCode::Space);
    rig.Step();
    rig.Press(KeyCode::Space); // auto-repeat
    rig.Step();
    // The key was already down, so the second report changes nothing and only the held state
    // remains.
    EXPECT_FALSE(probe->updateDown);
}

// Several fixed steps in one frame: the press is seen once, not once per step.
TEST_F(FrameEdgesTest, FixedStepsSeeAnEdgeOnceWhenAFrameRunsSeveral) {
    rig.Step();
    rig.Press(KeyCode::Space);
    rig.Step(0.06f); // three fixed steps of 0.02
    // One fixed step from the first frame plus three from the long one.
    EXPECT_EQ(probe->fixedSteps, 4);
    EXPECT_EQ(probe->fixedDowns, 1);
    EXPECT_EQ(probe->fixedButtonDowns, 1);
}

// A frame shorter than the fixed step runs none: the press waits for the next fixed step.
TEST_F(FrameEdgesTest, FixedStepsSeeAnEdgeFromAFrameThatRanNone) {
    // This uses up exactly one fixed step, so the short frames that follow start with nothing
    // accumulated.
    rig.Step(0.02f);
    rig.Press(KeyCode::Space);
    rig.Step(0.005f);
    EXPECT_EQ(probe->fixedSteps, 1);
    EXPECT_TRUE(probe->updateDown);
    rig.Release(KeyCode::Space);
    rig.Step(0.005f);
    EXPECT_EQ(probe->fixedSteps, 1);
    EXPECT_FALSE(probe->updateDown);
    rig.Step(0.015f); // the accumulated 0.025 s runs one step
    EXPECT_EQ(probe->fixedSteps, 2);
    // The press and the release came in different frames, yet both wait for the same fixed step,
    // and neither replaces the other.
    EXPECT_EQ(probe->fixedDowns, 1);
    EXPECT_EQ(probe->fixedUps, 1);
    EXPECT_EQ(probe->fixedButtonDowns, 1);
    // One more fixed step shows that a delivered edge is gone and does not come back.
    rig.Step(0.02f);
    EXPECT_EQ(probe->fixedDowns, 1);
}

// Unlike a frame that is merely too short, a frame at time scale zero drops its edges for fixed
// steps, so a key pressed in a pause menu does not act in the game after resuming.
TEST_F(FrameEdgesTest, PressesWhilePausedNeverReachAFixedStep) {
    rig.Step();
    Time::SetTimeScale(0.0f);
    rig.Press(KeyCode::Space);
    rig.Step();
    EXPECT_TRUE(probe->updateDown); // a pause menu still sees the press
    Time::SetTimeScale(1.0f);
    rig.Step();
    rig.Step();
    // One step before the pause and two after it; the paused frame adds none.
    EXPECT_EQ(probe->fixedSteps, 3);
    EXPECT_EQ(probe->fixedDowns, 0);
}

// Reads must return false, zero or an empty count both with no engine at all and with an engine
// that has no input system, so scripts can read input without checking first.
TEST(InputFacadeTest, ReadsNeutralWithoutAnInputSystem) {
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::acceleration(), Vector3::zero());
    EXPECT_FALSE(Input::IsPointerOverUIObject());
    Engine engine; // running, but with no input system
    engine.Step(0.02f);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_EQ(Input::mousePosition(), Vector3::zero());
    EXPECT_FALSE(Input::anyKey());
}

TEST(InputFacadeTest, PointerOverUiComesFromTheHookAtThePointer) {
    InputTestRig rig;
    EXPECT_FALSE(Input::IsPointerOverUIObject(Vector2(10, 10)));
    // The hook decides what counts as UI; here it is the area with both coordinates below 100.
    // Before it is set, the answer is false.
    rig.input->SetPointerOverUIHook([](Vector2 p) { return p.x < 100 && p.y < 100; });
    rig.input->devices().MoveMouse({50, 50}, {});
    rig.Step();
    // Without an argument the current pointer position is tested, here the mouse at 50, 50. The
    // overload below tests the given point instead.
    EXPECT_TRUE(Input::IsPointerOverUIObject());
    EXPECT_FALSE(Input::IsPointerOverUIObject(Vector2(150, 50)));
    rig.input->devices().FingerDown({1, 1}, {500, 500}); // a touch takes over from the mouse
    rig.Step();
    EXPECT_FALSE(Input::IsPointerOverUIObject());
}

TEST(InputFacadeTest, AnyKeyAndGetTouchOutOfRange) {
    InputTestRig rig;
    rig.input->devices().SetMouseButton(1, true);
    rig.Step();
    // Mouse buttons count as keys for these two calls.
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // With no touches, index 0 is already out of range and yields a touch whose finger id is -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
}

} // namespace
} // namespace crumple
