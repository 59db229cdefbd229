/*
 * Checks how binding files are read and what remains usable when they are wrong. Text that is not
 * a JSON object gives no bindings at all, while a fault inside a valid object is logged and costs
 * only the value or entry concerned. Load reads a path and Parse takes text plus the name to show
 * in messages, so most cases need no file on disk. InputSystem sits on top and keeps its current
 * bindings when a load fails.
 */
#include "engine/input/InputBindings.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

const std::string kShipped = std::string(CRUMPLE_SOURCE_DIR) + "/assets/input/bindings.json";

TEST(InputBindingsTest, ShippedFileLoadsCleanly) {
    // The capture has to exist before the load, or the messages would be missed.
    LogCapture log;
    std::optional<InputBindings> loaded = InputBindings::Load(kShipped);
    // This must stop the test on failure, since the lines below dereference the optional.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(loaded->axes.empty());
    EXPECT_FALSE(loaded->buttons.empty());
}

// One faulty input and the complaint it must cause. The flag separates text that yields no
// bindings from text that still yields some.
struct BadFile {
    const char* what;
    const char* text;
    const char* expectedError; // must appear in the logged error, after the file name
    bool wholeFileRejected;
};

class InputBindingsErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(InputBindingsErrorTest, NamesFileAndPlaceAndKeepsRunning) {
    const BadFile& c = GetParam();
    LogCapture log;
    std::optional<InputBindings> b = InputBindings::Parse(c.text, "bindings.json");
    // One fault may log more than one error, so only a minimum is required. Stopping here also
    // keeps front() in the message below from being called on an empty list.
    ASSERT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(std::string("bindings.json: ") + c.expectedError, LogLevel::Error))
        << log.lines().front().text;
    EXPECT_EQ(b.has_value(), !c.wholeFileRejected)
        << "a rejected file gives nothing; the caller keeps its own";
}

// Faults in the JSON text are placed by line and column, both counted from 1: in the truncated
// case the text has 10 characters and the error is at column 11, just past its end. Faults in
// valid JSON are placed by a path whose indices count from 0, so /buttons/0/keys/1 is the second
// key of the first button.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputBindingsErrorTest,
    ::testing::Values(
        BadFile{"syntax", "{\n  \"axes\": [,]\n}", "line 2, column 12", true},
        BadFile{"truncated", "{\"axes\": [", "line 1, column 11", true},
        BadFile{"not an object", "[1, 2]", "/: expected an object", true},
        BadFile{"bad number",
                R"({"axes": [{"name": "H", "positive": "D", "sensitivity": "fast"}], "buttons": []})",
                "/axes/0/sensitivity: expected a finite number", false},
        BadFile{"negative gravity",
                R"({"axes": [{"name": "H", "positive": "D", "gravity": -1}], "buttons": []})",
                "/axes/0/gravity", false},
        BadFile{"unknown key", R"({"axes": [], "buttons": [{"name": "Go", "keys": ["Space", "Spcae"]}]})",
                "/buttons/0/keys/1: unknown key \"Spcae\"", false},
        BadFile{"unknown pad button", R"({"axes": [], "buttons": [{"name": "Go", "padButtons": ["z"]}]})",
                "/buttons/0/padButtons/0: unknown game-pad button", false},
        BadFile{"misspelt field",
                R"({"axes": [{"name": "H", "positive": "D", "sensitvity": 2}], "buttons": []})",
                "/axes/0/sensitvity: unknown field", false},
        BadFile{"bad pad axis", R"({"axes": [{"name": "H", "type": "pad", "axis": "leftz"}], "buttons": []})",
                "/axes/0/axis: expected a game-pad axis", false},
        BadFile{"missing name", R"({"axes": [{"positive": "D"}], "buttons": []})", "/axes/0/name", false},
        BadFile{"missing buttons", R"({"axes": []})", "/buttons: expected an array", false},
        BadFile{"number too large", R"({"axes": [{"name": "H", "gravity": 1e400}], "buttons": []})",
                "line 1, column 36: not valid JSON (number overflow", true},
        BadFile{"NaN", R"({"axes": [{"name": "H", "gravity": NaN}], "buttons": []})",
                "line 1, column 36: not valid JSON", true},
        BadFile{"empty", "", "line 1, column 1: not valid JSON", true},
        BadFile{"wrong type for the axes", R"({"axes": 7, "buttons": []})", "/axes: expected an array",
                false}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names may not contain spaces or punctuation, so "not an object" becomes
        // not_an_object. The names must stay distinct after the replacement. The cast is needed
        // because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(InputBindingsTest, BadEntriesAreSkippedAndBadValuesFallBackWhileTheRestLoads) {
    LogCapture log;
    InputBindings b = *InputBindings::Parse(R"({"axes": [
        {"name": "Steer", "negative": "A", "positive": "D", "sensitivity": "fast", "gravity": 7},
        {"name": "Broken", "type": "joystick"},
        {"name": "Look", "type": "mouse", "axis": "y", "sensitivity": 0.5, "invert": true}],
      "buttons": [{"name": "Go", "keys": ["Spcae", "G"], "padButtons": ["a"]}]})",
                                            "custom.json");
    // The entry with the unknown type is dropped and the rest close up, so "Look" is third in the
    // file but second here.
    ASSERT_EQ(b.axes.size(), 2u);
    EXPECT_EQ(b.axes[0].sensitivity, 3.0f); // the field's default
    // A bad sensitivity does not cost the axis its other fields.
    EXPECT_EQ(b.axes[0].gravity, 7.0f);
    EXPECT_EQ(b.axes[0].negative, KeyCode::A);
    EXPECT_EQ(b.axes[1].source, AxisSource::Mouse);
    EXPECT_EQ(b.axes[1].mouseAxis, MouseAxis::Y);
    EXPECT_TRUE(b.axes[1].invert);
    EXPECT_EQ(b.axes[1].sensitivity, 0.5f);
    ASSERT_EQ(b.buttons.size(), 1u);
    // Keyboard keys and pad buttons end up in one list, keyboard first. The misspelt key is left
    // out, and pad button "a" becomes JoystickButton0.
    EXPECT_EQ(b.buttons[0].keys, (std::vector<KeyCode>{KeyCode::G, KeyCode::JoystickButton0}));
    // The path uses the position in the file, so 1 means the dropped entry and not the axis now at
    // index 1.
    EXPECT_TRUE(log.Contains("custom.json: /axes/1/type", LogLevel::Error));
}

TEST(InputBindingsTest, AnUnusableFileKeepsTheBindingsInForce) {
    LogCapture log;
    EXPECT_FALSE(InputBindings::Load("/nonexistent/bindings.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/bindings.json: cannot read", LogLevel::Error));

    InputSystem input(InputOptions{false, false, kShipped});
    // This is a copy, so the comparison after the failed load is against the earlier contents and
    // not against the same object.
    InputBindings shipped = input.bindings();
    ASSERT_FALSE(shipped.axes.empty());
    // The new file must be read in full before the current bindings are replaced; clearing them
    // first would leave the player without controls.
    EXPECT_FALSE(input.LoadBindings("/nonexistent/bindings.json"));
    EXPECT_EQ(input.bindings(), shipped);
    EXPECT_TRUE(InputSystem().bindings().axes.empty()) << "the engine binds no names of its own";
}

} // namespace
} // namespace crumple
