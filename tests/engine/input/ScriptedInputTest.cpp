/*
 * Plays short JSON input scripts through the input system and checks what the Input calls report
 * frame by frame. A script is parsed, installed on the rig's input object and takes effect as the
 * rig is stepped, so a test installs, steps to a frame and reads Input there. Times are picked to
 * fall on 0.1 s frames, because edge calls such as GetKeyDown hold for one frame. The later tests
 * cover mobile mode, loading from disk and the messages for bad scripts.
 */
#include "InputTestRig.h"
#include "engine/core/Log.h"
#include <fstream>
#include <gtest/gtest.h>

namespace crumple {
namespace {

using testing::InputTestRig;

// EXPECT is used because ASSERT can't stand in a function that returns a value. A failed parse
// marks the test as failed and goes on with an empty script.
ScriptedInput ParseOrFail(const std::string& text) {
    auto script = ScriptedInput::Parse(text, "drive.json");
    EXPECT_TRUE(script.has_value());
    return script ? *script : ScriptedInput{};
}

// Frames of 0.1 s: Update in frame n reads game time n × 0.1.
class ScriptedPlaybackTest : public ::testing::Test {
protected:
    void Play(const std::string& text) { rig.input->InstallScript(ParseOrFail(text)); }
    // Goes by the engine's own frame counter, so calls continue from each other: StepTo(4) then
    // StepTo(5) runs one more frame. A frame already reached runs nothing.
    void StepTo(int frame) {
        while (rig.engine.time().frameCount < frame)
            rig.Step(0.1f);
    }
    InputTestRig rig;
};

TEST_F(ScriptedPlaybackTest, KeysGoDownAndUpAtTheirTimes) {
    // The release stands before the press in the file, so this passes only if events play by time
    // and not by file order.
    Play(R"({"events": [{"t": 1.0, "key": "W", "down": false}, {"t": 0.5, "key": "W", "down": true}]})");
    StepTo(4);
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    StepTo(5);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    StepTo(9);
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_NEAR(Input::GetAxis("Vertical"), 1.0f, 1e-6f);
    StepTo(10);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(rig.input->scriptFinished());
}

// Both events land in frame 2. Played in file order, the press and the release each report their
// edge and the key ends up; the other way round Space would be left held.
TEST_F(ScriptedPlaybackTest, EqualTimesKeepFileOrder) {
    Play(
        R"({"events": [{"t": 0.2, "key": "Space", "down": true}, {"t": 0.2, "key": "Space", "down": false}]})");
    StepTo(2);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(ScriptedPlaybackTest, TimesCountFromWhenTheScriptWasInstalled) {
    // Ten frames put the install at game time 1.0, so t = 0.3 falls due at 1.3, which is frame 13.
    // Counted from engine start it would be due long before frame 12.
    StepTo(10);
    Play(R"({"events": [{"t": 0.3, "key": "R", "down": true}]})");
    StepTo(12);
    EXPECT_FALSE(Input::GetKey(KeyCode::R));
    StepTo(13);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
}

TEST_F(ScriptedPlaybackTest, AxisAndButtonValuesActAsOneMoreDevice) {
    Play(R"({"events": [{"t": 0.2, "axis": "Horizontal", "value": 0.5},
                        {"t": 0.2, "button": "HandBrake", "down": true},
                        {"t": 0.4, "button": "HandBrake", "down": false},
                        {"t": 0.4, "axis": "Horizontal", "value": 0}]})");
    StepTo(2);
    // A scripted axis value isn't smoothed: the full 0.5 shows in GetAxis in its first frame, the
    // same as in GetAxisRaw.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_TRUE(Input::GetButtonDown("HandBrake"));
    rig.Press(KeyCode::D); // a real key pushed further wins
    StepTo(3);
    EXPECT_TRUE(Input::GetButton("HandBrake"));
    EXPECT_FALSE(Input::GetButtonDown("HandBrake"));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    StepTo(4);
    EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
    // The script's axis is back at 0, so only D counts. Held for frames 3 and 4, its smoothed
    // value has climbed to 0.6.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-6f);
}

TEST_F(ScriptedPlaybackTest, TouchesMoveEndAndGetPhoneStyleIds) {
    // Script touch numbers only tie events together: 5, 7 and 9 come out as fingerId 0, 1 and 0.
    Play(R"({"events": [{"t": 0.1, "touch": 5, "phase": "began", "x": 100, "y": 200},
                        {"t": 0.2, "touch": 7, "phase": "began", "x": 300, "y": 50},
                        {"t": 0.2, "touch": 5, "phase": "moved", "x": 110, "y": 190},
                        {"t": 0.4, "touch": 5, "phase": "ended"},
                        {"t": 0.6, "touch": 9, "phase": "began", "x": 1, "y": 2}]})");
    StepTo(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
    StepTo(2);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    StepTo(3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero());
    StepTo(4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    StepTo(5);
    // The ended touch is gone a frame later, and finger 1 moves up to index 0. The index is a
    // place in the list, so fingerId is what follows a finger across frames.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    StepTo(6);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0); // the lowest free id is handed out again
}

// The end is held back a frame, so a game that polls once per frame sees Began in frame 1 and
// Ended in frame 2 instead of missing the tap.
TEST_F(ScriptedPlaybackTest, ATapWithinOneFrameIsReportedOverTwo) {
    Play(R"({"events": [{"t": 0.1, "touch": 0, "phase": "began", "x": 10, "y": 10},
                        {"t": 0.1, "touch": 0, "phase": "ended"}]})");
    StepTo(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    StepTo(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    StepTo(3);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(ScriptedPlaybackTest, MouseMovesAndClicks) {
    Play(R"({"events": [{"t": 0.1, "mouse": "move", "x": 600, "y": 360},
                        {"t": 0.2, "mouse": "left", "down": true, "x": 640, "y": 360},
                        {"t": 0.3, "mouse": "left", "down": false}]})");
    StepTo(1);
    EXPECT_EQ(Input::mousePosition(), Vector3(600, 360, 0));
    StepTo(2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The click carries its own position, so it moves the pointer too: 640 − 600 = 40 pixels, read
    // as 4.0 at 0.1 per pixel.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 4.0f, 1e-5f);
    EXPECT_EQ(Input::touchCount(), 0); // not in mobile mode
    StepTo(3);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(640, 360, 0));
}

TEST_F(ScriptedPlaybackTest, TiltSetsTheAccelerometer) {
    Play(R"({"events": [{"t": 0.2, "accelerometer": [0.5, 0, -0.8]}]})");
    StepTo(1);
    EXPECT_EQ(Input::acceleration(), Vector3::zero()); // a desktop has no accelerometer
    StepTo(2);
    EXPECT_EQ(Input::acceleration(), Vector3(0.5f, 0.0f, -0.8f));
}

// Headless mobile runs press on-screen controls with scripted clicks.
TEST(ScriptedInputTest, ScriptedClicksAreTouchesInMobileMode) {
    InputTestRig rig(InputOptions{true, false, InputTestRig::kShippedBindings});
    rig.input->InstallScript(
        ParseOrFail(R"({"events": [{"t": 0.1, "mouse": "left", "down": true, "x": 50, "y": 60},
                                                        {"t": 0.2, "mouse": "move", "x": 70, "y": 60},
                                                        {"t": 0.3, "mouse": "left", "down": false}]})"));
    rig.Step(0.1f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 60));
    rig.Step(0.1f);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, 0));
    rig.Step(0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST(ScriptedInputTest, LoadsFromAFile) {
    std::string path = ::testing::TempDir() + "crumple_input_script.json";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before LoadScript opens it.
    std::ofstream(path) << R"({"events": [{"t": 0, "key": "F2", "down": true}]})";
    InputTestRig rig;
    ASSERT_TRUE(rig.input->LoadScript(path));
    rig.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F2));
}

TEST(ScriptedInputTest, UnreadableOrBrokenFilesAreReportedAndPlayNothing) {
    LogCapture log;
    InputTestRig rig;
    EXPECT_FALSE(rig.input->LoadScript("/nonexistent/drive.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/drive.json: cannot read", LogLevel::Error));
    EXPECT_FALSE(ScriptedInput::Parse("{\"events\": [\n{\"t\": 1,}]}", "drive.json"));
    EXPECT_TRUE(log.Contains("drive.json: line 2, column", LogLevel::Error));
    // Well-formed JSON without an events list fails as a whole, unlike a single bad event, which
    // is only skipped.
    EXPECT_FALSE(ScriptedInput::Parse(R"({"timeline": []})", "drive.json"));
    EXPECT_TRUE(log.Contains("drive.json: /events", LogLevel::Error));
}

TEST(ScriptedInputTest, BadEventsAreSkippedWithTheirPlace) {
    // One bad event and the start of the message expected for it. The event is put between two
    // good ones, which is why each place begins with /events/1 and two events must be left.
    struct Case {
        const char* event;
        const char* place;
    };
    const Case cases[] = {
        {R"({"t": 1, "key": "Spcae", "down": true})", "/events/1/key: unknown key"},
        {R"({"t": 1, "key": "W"})", "/events/1/down"},
        {R"({"key": "W", "down": true})", "/events/1/t: missing"},
        {R"({"t": -1, "key": "W", "down": true})", "/events/1/t"},
        {R"({"t": 1, "touch": 0, "phase": "begin", "x": 1, "y": 1})", "/events/1/phase"},
        {R"({"t": 1, "touch": 0, "phase": "began"})", "/events/1: expected \"x\" and \"y\""},
        {R"({"t": 1, "touch": -1, "phase": "ended"})", "/events/1/touch"},
        {R"({"t": 1, "accelerometer": [0.5, 0]})", "/events/1/accelerometer"},
        {R"({"t": 1, "mouse": "left", "donw": true})", "/events/1/donw: unknown field"},
        {R"({"t": 1, "mouse": "move"})", "/events/1: expected \"x\" and \"y\""},
        {R"({"t": 1, "axis": "Steer", "value": "half"})", "/events/1/value"},
        {R"({"t": 1, "key": "W", "button": "Boost", "down": true})", "/events/1: an event names one device"},
        {R"({"t": 1})", "/events/1: expected one of"},
        {R"(42)", "/events/1: expected an event object"},
    };
    for (const Case& c : cases) {
        // A new capture per case keeps an earlier case's message from satisfying this one.
        LogCapture log;
        std::string text = std::string(R"({"events": [{"t": 0, "key": "A", "down": true}, )") + c.event +
                           R"(, {"t": 2, "key": "B", "down": true}]})";
        auto script = ScriptedInput::Parse(text, "drive.json");
        ASSERT_TRUE(script) << c.event;
        EXPECT_EQ(script->events().size(), 2u) << c.event;
        EXPECT_TRUE(log.Contains(std::string("drive.json: ") + c.place, LogLevel::Error)) << c.event;
    }
}

} // namespace
} // namespace crumple
