// The game executable's answers to what a new player types first: bad scene names and indices, bad quality
// levels, and a headless run that asks for a picture. Each case runs the real executable.
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace crumple::test {
namespace {

// Starts the built game through the shell and judges it from outside, by its exit status, its
// printed output and the files it writes. RunGame returns the first two, with status -1 if the
// game could not be started or did not exit normally; Scratch provides the paths for the files. A
// table covers the refused values, and the remaining tests do short complete runs for a
// screenshot, a frame-time report and a telemetry file.
struct RunResult {
    int status = -1;
    std::string output; // stderr and stdout together
};

RunResult RunGame(const std::string& env, const std::string& args) {
    // The working directory is the source tree, so relative paths such as tests/fixtures/...
    // resolve. The variables in env apply to the game alone. The arguments reach the shell
    // unquoted, so a space splits them.
    std::string command = "cd " CRUMPLE_SOURCE_DIR " && " + env + " " CRUMPLE_EXE " " + args + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // The pipe is emptied before pclose waits for the game, which could otherwise block on a full
    // pipe. The length is passed on because the buffer has no terminating zero.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    // A game ended by a signal has no exit code; -1 matches none of the statuses expected here.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The folder carries the process id, so test processes running side by side do not share files. It
// is created if needed, but the file itself is not.
std::string Scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("crumple-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

struct CliCase {
    const char* what;
    const char* env;
    // Owns its text, unlike the other fields, because one case appends a path at run time and a
    // pointer into that temporary would dangle.
    std::string args;
    int status;
    const char* message; // must appear in the output
};

TEST(CommandLineRun, RefusesBadValuesWithStatusAndAMessageThatHelps) {
    const std::string offscreen = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null";
    const std::string shot = Scratch("headless.png");
    std::filesystem::remove(shot);
    const CliCase cases[] = {
        {"unknown scene name", "", "--headless --frames 2 --scene foo", 2, "no scene 'foo'"},
        {"scene index past the build", "", "--headless --frames 2 --scene 99", 2, "no scene '99'"},
        {"negative scene index", "", "--headless --frames 2 --scene -1", 2, "no scene '-1'"},
        {"the scene list names the extra scenes", "", "--headless --frames 2 --scene 25", 2,
         "proving_ground"},
        {"the scene list gives build indices", "", "--headless --frames 2 --scene Nowhere", 2, "0 MainScene"},
        {"unknown quality level", "", "--headless --frames 2 --quality ultra", 2, "(low, medium or high)"},
        {"quality out of range", "", "--headless --frames 2 --quality 3", 2, "bad value '3'"},
        {"quality without a value", "", "--headless --quality", 2, "needs a value"},
        {"quality by name, any case", "", "--headless --frames 2 --quality HIGH", 0, ""},
        {"headless screenshot without any GL", "SDL_VIDEODRIVER=nonexistent",
         "--headless --frames 2 --screenshot " + shot, 1, "needs a GL context"},
    };
    for (const CliCase& c : cases) {
        // A case with its own environment replaces the offscreen video driver but still gets the
        // null audio driver, so no case needs a sound device.
        RunResult r = RunGame(
            std::string(c.env).empty() ? offscreen : c.env + std::string(" ALSOFT_DRIVERS=null"), c.args);
        // EXPECT rather than ASSERT, so that one failing case does not hide the ones after it.
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        // back() must not be called on an empty string.
        if (!r.output.empty()) {
            EXPECT_EQ(r.output.back(), '\n') << c.what << ": every line ends with a newline";
        }
    }
}

TEST(CommandLineRun, HeadlessScreenshotIsDrawnOffscreen) {
    const std::string shot = Scratch("offscreen.png");
    // A picture from an earlier run would make the exists check pass without this run having drawn
    // anything.
    std::filesystem::remove(shot);
    RunResult r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                          "--headless --scene proving_ground --frames 3 --quality low --screenshot " + shot);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << r.output;
}

TEST(CommandLineRun, FpsReportPrintsOneSummaryLine) {
    RunResult r = RunGame(
        "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
        "--scene test_scene --quality low --window 320x180 --fixed-frame 0.02 --seconds 1.6 --fps-report");
    EXPECT_EQ(r.status, 0) << r.output;
    // Only the labels are checked, since the numbers depend on the machine.
    EXPECT_NE(r.output.find("frames: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", median ms: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", p95 ms: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", fps: "), std::string::npos) << r.output;
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// F3 mid-run reloads the scene; the telemetry file keeps going: one header, rows before and after, the
// restart column telling the runs apart, and the car driving in both.
TEST(CommandLineRun, RestartWithF3KeepsTheTelemetryInOneFile) {
    const std::string csv = Scratch("restart.csv");
    RunResult r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                          "--headless --scene proving_ground --seconds 3 --telemetry " + csv +
                              " --input tests/fixtures/input/restart_after_a_second.json");
    ASSERT_EQ(r.status, 0) << r.output;
    std::FILE* f = std::fopen(csv.c_str(), "r");
    ASSERT_TRUE(f);
    // A row has to fit into 1023 characters; the rest of a longer one would be read as a row of
    // its own.
    std::array<char, 1024> line{};
    int headers = 0;
    std::array<int, 2> rows{};
    std::array<double, 2> firstT{-1, -1}, firstZ{}, lastZ{};
    while (std::fgets(line.data(), line.size(), f)) {
        std::string text = line.data();
        // Header lines are told from data by their first column name. They are counted, not just
        // skipped, as a second one would mean that the restart had begun the table again.
        if (text.rfind("t,", 0) == 0) {
            ++headers;
            EXPECT_NE(text.find(",restart"), std::string::npos) << text;
            continue;
        }
        double t = 0, x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &t, &x, &y, &z), 4) << text;
        // The restart number is the last column, so the text after the last comma is enough,
        // however many columns lie between; atoi stops at the newline.
        int restart = std::atoi(text.substr(text.rfind(',') + 1).c_str());
        // The number indexes arrays of two, so anything else must stop the test here.
        ASSERT_TRUE(restart == 0 || restart == 1) << text;
        // True only for the first row of each run, which gives the starting time and position;
        // lastZ is overwritten by every row and ends at the last.
        if (rows[restart]++ == 0) {
            firstT[restart] = t;
            firstZ[restart] = z;
        }
        lastZ[restart] = z;
    }
    std::fclose(f);
    EXPECT_EQ(headers, 1) << "one file, one header";
    EXPECT_GT(rows[0], 30) << "rows before the restart";
    EXPECT_GT(rows[1], 30) << "rows after the restart";
    EXPECT_LT(firstT[1], 0.1) << "time starts again with the reloaded scene";
    // The distance is taken within each run, because the reload puts the car back at its start.
    EXPECT_GT(lastZ[0] - firstZ[0], 1.0) << "the car drove before the restart";
    EXPECT_GT(lastZ[1] - firstZ[1], 1.0) << "and after it";
}

} // namespace
} // namespace crumple::test
