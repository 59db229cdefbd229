// The --drive timeline: values hold until changed, entries apply in time order, and every malformed file
// is refused with the file and the JSON place.
#include "game/RunHarness/DriveScript.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Parses timelines from text and samples them with At, which gives the full set of controls at a
// time in seconds. An entry changes just the values it names, so a sample is the result of all
// entries up to that time, applied in order. Refused files yield no script and an error that
// starts with the file name and the place, and Load is tested with a path that does not exist.
TEST(DriveScript, EntriesSetNamedValuesAndTheRestHold) {
    std::string error;
    auto script = DriveScript::Parse(R"({"timeline": [
        {"t": 0.0, "Acceleration": 1.0},
        {"t": 8.5, "Acceleration": 0.0, "BrakeReverse": 1.0},
        {"t": 9.0, "Horizontal": -0.5, "HandBrake": true}]})",
                                     "drive.json", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->At(-1.0), CarControls{}) << "before the first entry everything is 0/false";
    EXPECT_EQ(script->At(0.0).Acceleration, 1.0f);
    // Just before the entry at 8.5 s: values switch at the entry's time and are not blended
    // towards the next one.
    EXPECT_EQ(script->At(8.49).Acceleration, 1.0f);
    // Sampling past the end is allowed and gives the final state.
    CarControls late = script->At(100.0);
    EXPECT_EQ(late.Acceleration, 0.0f);
    EXPECT_EQ(late.BrakeReverse, 1.0f) << "kept from the 8.5 s entry";
    EXPECT_EQ(late.Horizontal, -0.5f);
    EXPECT_TRUE(late.HandBrake);
    EXPECT_FALSE(late.Boost);
    // The duration is the time of the last entry, not a count or a sum.
    EXPECT_DOUBLE_EQ(script->Duration(), 9.0);
}

TEST(DriveScript, UnsortedEntriesApplyInTimeOrder) {
    std::string error;
    // In time order the entries are t = 1, then the two at t = 2 as listed: Boost goes false,
    // true, false. A sort that swapped equal times would end with true.
    auto script =
        DriveScript::Parse(R"({"timeline": [{"t": 2, "Boost": true}, {"t": 1, "Boost": false, "Pitch": 1},
                                                       {"t": 2, "Boost": false}]})",
                           "drive.json", error);
    ASSERT_TRUE(script) << error;
    // Pitch comes from the entry listed second, which shows that it was applied at its own time
    // and not at its place in the file.
    EXPECT_EQ(script->At(1.5).Pitch, 1.0f);
    EXPECT_FALSE(script->At(2.0).Boost) << "equal times keep the file's order: the last one wins";
}

TEST(DriveScript, MalformedFilesNameTheFileAndThePlace) {
    // `where` is the start of the expected message: a line and column when the text is not JSON,
    // otherwise the path to the offending value, with entries counted from 0. In the 1e400 case
    // the number begins at column 21, and that is the column named.
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {R"({"timeline": [ {"t": 0, )", "drive.json: line 1, column 25: not valid JSON"},
        {R"([1, 2])", "drive.json: /: "},
        {R"({"timline": []})", "drive.json: /timline: "},
        {R"({"timeline": {}})", "drive.json: /timeline: "},
        {R"({"timeline": [{"Acceleration": 1}]})", "drive.json: /timeline/0: "},
        {R"({"timeline": [{"t": -1}]})", "drive.json: /timeline/0/t: "},
        {R"({"timeline": [{"t": 0}, {"t": 1, "Acceleration": "full"}]})",
         "drive.json: /timeline/1/Acceleration: "},
        {R"({"timeline": [{"t": 0, "Acceleration": 1.5}]})", "drive.json: /timeline/0/Acceleration: "},
        {R"({"timeline": [{"t": 0, "Horizontal": -2}]})", "drive.json: /timeline/0/Horizontal: "},
        {R"({"timeline": [{"t": 0, "HandBrake": 1}]})", "drive.json: /timeline/0/HandBrake: "},
        {R"({"timeline": [{"t": 0, "Steer": 1}]})", "drive.json: /timeline/0/Steer: "},
        {R"({"timeline": [3]})", "drive.json: /timeline/0: "},
        {R"({"timeline": [{"t": 1e400}]})", "drive.json: line 1, column 21: not valid JSON (number overflow"},
        {R"({"timeline": [{"t": NaN}]})", "drive.json: line 1, column 21: not valid JSON"},
        {"", "drive.json: line 1, column 1: not valid JSON"},
        {R"({"timeline": [{"t": "soon"}]})", "drive.json: /timeline/0/t: "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DriveScript::Parse(c.text, "drive.json", error)) << c.text;
        // Must match from the first character, so the file name and place have to lead the
        // message; the explanation after them is left open.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " gave: " << error;
    }
}

// A file that cannot be opened goes the same way as a malformed one: no script, and an error that
// names the path.
TEST(DriveScript, MissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(DriveScript::Load("/nonexistent/drive.json", error));
    EXPECT_NE(error.find("/nonexistent/drive.json"), std::string::npos);
}

} // namespace
} // namespace crumple::test
