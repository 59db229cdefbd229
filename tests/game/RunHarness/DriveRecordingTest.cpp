// The drive recording file: steps read back bit for bit, and broken files are refused with the line.
#include "game/RunHarness/DriveRecording.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(DriveRecording, StepsReadBackExactly) {
    DriveRecordingHeader h;
    h.scene = "proving_ground";
    h.fixedDeltaTime = 0.02f;
    h.fixedFrame = 1.0 / 60.0;
    // The quotes inside the name must be escaped on writing, or the header line would not be valid
    // JSON.
    h.car = "Sedan \"two\"";
    DriveRecordingStep s;
    s.step = 0;
    s.t = 0.02;
    // Thirds and long fractions have no short decimal form, so writing too few digits would change
    // them. The file holds these controls as a list of six, with the four numbers before the two
    // switches.
    s.controls = {0.1f, 1.0f / 3.0f, -0.7777777f, 0.0f, true, false};
    s.position = {1e-7f, 98765.4321f, -3.14159265f};
    s.rotation = {0.1f, -0.2f, 0.3f, 0.927361849f};
    // The two pieces are joined with nothing between them, so the header has to bring its own line
    // end.
    std::string text = DriveRecording::FormatHeader(h) + DriveRecording::FormatStep(s);
    std::string error;
    std::optional<DriveRecording> r = DriveRecording::Parse(text, "x.jsonl", error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->header.scene, h.scene);
    EXPECT_EQ(r->header.car, h.car);
    // Exact equality is intended here and below: a comparison with tolerance would hide digits
    // lost in the text.
    EXPECT_EQ(r->header.fixedDeltaTime, h.fixedDeltaTime);
    EXPECT_EQ(*r->header.fixedFrame, *h.fixedFrame);
    ASSERT_EQ(r->steps.size(), 1u);
    EXPECT_EQ(r->steps[0].controls, s.controls);
    EXPECT_EQ(r->steps[0].position.y, s.position.y);
    EXPECT_EQ(r->steps[0].position.x, s.position.x);
    EXPECT_EQ(r->steps[0].rotation.w, s.rotation.w);
}

TEST(DriveRecording, BrokenFilesNameTheLine) {
    // The smallest header these cases build on: it leaves out the optional car name and frame
    // time.
    const std::string header =
        R"({"format": "crumple-drive", "version": 1, "scene": "s", "fixedDeltaTime": 0.02})"
        "\n";
    // Valid without "t", so a case that adds a bad "t" fails for that value alone.
    const std::string step =
        R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 0, 0, 1]})"
        "\n";
    struct Case {
        std::string text, says;
    };
    // Each case is meant to fail for one reason. Step numbers must follow on, so 5 after 0 is
    // refused. The size of a number decides where it fails: 1e400 is too large for a double and is
    // refused as JSON, while 1e30 parses but is no usable version. A rotation must have length
    // near 1; [0, 2, 0, 0] has length 2.
    const Case cases[] = {
        {"", "line 1: the file is empty"},
        {"[1, 2]\n", "line 1: not a drive recording"},
        {R"({"format": "crumple-drive", "version": 7, "scene": "s", "fixedDeltaTime": 0.02})", "version 7"},
        {R"({"format": "crumple-drive", "version": 1, "fixedDeltaTime": 0.02})", "\"scene\""},
        {R"({"format": "crumple-drive", "version": 1, "scene": "s", "fixedDeltaTime": 0})", "fixedDeltaTime"},
        {header + "{\"step\": 0,\n", "line 2: not valid JSON"},
        {header + step +
             R"({"step": 5, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 0, 0, 1]})",
         "line 3: step 5 follows step 0"},
        {header +
             R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0], "rotation": [0, 0, 0, 1]})",
         "line 2: \"position\""},
        // Wrong types used to throw out of the reader and stop the game.
        {R"({"format": 45, "version": 1, "scene": "s", "fixedDeltaTime": 0.02})",
         "line 1: not a drive recording"},
        {R"({"format": "crumple-drive", "version": "1", "scene": "s", "fixedDeltaTime": 0.02})",
         "/version must be"},
        {R"({"format": "crumple-drive", "version": 1e30, "scene": "s", "fixedDeltaTime": 0.02})",
         "/version must be"},
        {R"({"format": "crumple-drive", "version": 1, "scene": "s", "fixedDeltaTime": 0.02, "car": 3})",
         "/car must be"},
        {header +
             R"({"step": 0, "t": "soon", "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 0, 0, 1]})",
         "line 2: \"t\" must be a finite number"},
        {R"({"format": "crumple-drive", "version": 1, "scene": "s", "fixedDeltaTime": 1e400})",
         "line 1: not valid JSON"},
        // Poses no car can have: a ghost drawn from them would vanish or fill the screen.
        {header +
             R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 1e30, 0], "rotation": [0, 0, 0, 1]})",
         "line 2: \"position\" 1e+30 m is beyond"},
        {header +
             R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 0, 0, 0]})",
         "line 2: \"rotation\" has length 0"},
        {header + step +
             R"({"step": 1, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 2, 0, 0]})",
         "line 3: \"rotation\" has length 2"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from the previous one cannot satisfy the checks.
        std::string error;
        EXPECT_FALSE(DriveRecording::Parse(c.text, "f.jsonl", error)) << c.text;
        EXPECT_NE(error.find("f.jsonl: "), std::string::npos) << error;
        // Looks for a fragment anywhere in the message, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
} // namespace crumple::test
