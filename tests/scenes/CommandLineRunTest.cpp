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

struct RunResult {
    int status = -1;
    std::string output; // stderr and stdout together
};

RunResult RunGame(const std::string& env, const std::string& args) {
    std::string command = "cd " CRUMPLE_SOURCE_DIR " && " + env + " " CRUMPLE_EXE " " + args + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::string Scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("crumple-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

struct CliCase {
    const char* what;
    const char* env;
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
        RunResult r = RunGame(
            std::string(c.env).empty() ? offscreen : c.env + std::string(" ALSOFT_DRIVERS=null"), c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        if (!r.output.empty()) {
            EXPECT_EQ(r.output.back(), '\n') << c.what << ": every line ends with a newline";
        }
    }
}

TEST(CommandLineRun, HeadlessScreenshotIsDrawnOffscreen) {
    const std::string shot = Scratch("offscreen.png");
    std::filesystem::remove(shot);
    RunResult r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                          "--headless --scene proving_ground --frames 3 --quality low --screenshot " + shot);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << r.output;
}

TEST(CommandLineRun, FpsReportPrintsOneSummaryLine) {
    RunResult r = RunGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                          "--scene test_scene --quality low --fixed-frame 0.02 --seconds 1.6 --fps-report");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("frames: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", median ms: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", p95 ms: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", fps: "), std::string::npos) << r.output;
}

} // namespace
} // namespace crumple::test
