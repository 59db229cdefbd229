// The same drive at 30, 60, 75 and 144 frames a second through the game executable: the physics runs on
// its own fixed step, so every run gives the same telemetry step for step, and the cars stay on the ground
// where they should. Each case is a run the frame rate used to change: full throttle into Crash 1's crate
// walls, a wall hit in the crash lab (panels come loose and off), and levels whose cars dent, shed parts
// and jump under the autopilot.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace crumple::test {
namespace {

namespace fs = std::filesystem;

struct FrameRateCase {
    const char* name;
    const char* scene;
    const char* drive; // drive file under tests/fixtures/drive, or none for the autopilot
    float seconds;     // game seconds to run (until the outcome when the level has one)
    float maxHeight;   // m, the car's highest origin; 0: not checked (ramps jump)
    bool finishes;     // the level reports "finished"
};

const FrameRateCase kCases[] = {
    {"Crash1FullThrottle", "Crash1", "full_throttle.json", 14.0f, 0.5f, true},
    {"CrashLabWall", "crash_lab", "full_throttle.json", 8.0f, 0.5f, false},
    {"Crash3Autopilot", "Crash3", nullptr, 90.0f, 0.0f, true},
    {"Pursuit2Autopilot", "Pursuit2", nullptr, 130.0f, 0.0f, true},
    {"Race1Autopilot", "Race1", nullptr, 60.0f, 0.5f, true},
    {"Ramp6Autopilot", "Ramp6", nullptr, 90.0f, 0.0f, true},
};

// Frame lengths as the command line takes them (30, 60, 75 and 144 frames a second).
const char* const kFrames[] = {"0.0333333", "0.0166667", "0.0133333", "0.00694444"};

struct GameRun {
    int status = -1;
    std::string output;
    std::vector<std::string> rows; // telemetry, header first
    nlohmann::json results;
};

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

GameRun RunAt(const FrameRateCase& c, const char* frame) {
    fs::path dir = fs::temp_directory_path() /
                   ("crumple-framerate-" + std::to_string(::getpid()) + "-" + c.name + "-" + frame);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ostringstream command;
    command << "cd " CRUMPLE_SOURCE_DIR " && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null CRUMPLE_DATA_DIR="
            << (dir / "data").string() << " " CRUMPLE_EXE " --headless --scene " << c.scene
            << " --fixed-frame " << frame << " --seconds " << c.seconds << " --telemetry "
            << (dir / "t.csv").string() << " --results " << (dir / "r.json").string();
    if (c.drive)
        command << " --drive tests/fixtures/drive/" << c.drive;
    else
        command << " --autopilot";
    if (c.finishes) command << " --until-outcome";
    command << " 2>&1";
    GameRun run;
    FILE* pipe = ::popen(command.str().c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.rows = Lines(dir / "t.csv");
    std::ifstream results(dir / "r.json");
    run.results = nlohmann::json::parse(results, nullptr, false);
    fs::remove_all(dir);
    return run;
}

float HighestOrigin(const std::vector<std::string>& rows) {
    float highest = -1e9f;
    for (size_t i = 1; i < rows.size(); ++i) {
        // t,x,y,...
        size_t a = rows[i].find(',');
        size_t b = rows[i].find(',', a + 1);
        highest = std::max(highest, std::stof(rows[i].substr(b + 1)));
    }
    return highest;
}

class FrameRateRun : public ::testing::TestWithParam<FrameRateCase> {};

TEST_P(FrameRateRun, GivesTheSameRunAtAnyFrameRate) {
    const FrameRateCase& c = GetParam();
    std::vector<GameRun> runs;
    for (const char* frame : kFrames) {
        runs.push_back(RunAt(c, frame));
        const GameRun& run = runs.back();
        ASSERT_EQ(run.status, 0) << c.scene << " at frame " << frame << ":\n" << run.output;
        ASSERT_GT(run.rows.size(), 100u) << c.scene << " at frame " << frame << " wrote no telemetry";
        ASSERT_FALSE(run.results.is_discarded()) << c.scene << " at frame " << frame << ": no results";
    }
    const GameRun& first = runs.front();
    for (size_t r = 0; r < runs.size(); ++r) {
        const GameRun& run = runs[r];
        const char* frame = kFrames[r];
        // A run that ends on its outcome may take one more step in its last frame than another.
        size_t common = std::min(first.rows.size(), run.rows.size());
        EXPECT_LE(std::max(first.rows.size(), run.rows.size()) - common, 1u) << c.scene << " at " << frame;
        for (size_t i = 0; i < common; ++i)
            if (run.rows[i] != first.rows[i]) {
                ADD_FAILURE() << c.scene << ": at frame " << frame
                              << " s the physics went another way from step " << i << "\n  " << kFrames[0]
                              << ": " << first.rows[i] << "\n  " << frame << ": " << run.rows[i];
                break;
            }
        if (c.maxHeight > 0.0f) {
            EXPECT_LT(HighestOrigin(run.rows), c.maxHeight) << c.scene << " at frame " << frame;
        }
        if (!c.finishes) continue;
        ASSERT_EQ(run.results.value("outcome", ""), "finished") << c.scene << " at " << frame << ":\n"
                                                                << run.results.dump(2);
        double at = run.results.value("time", 0.0), firstAt = first.results.value("time", 0.0);
        EXPECT_NEAR(at, firstAt, 0.03 * firstAt)
            << c.scene << ": finish times at " << frame << " and " << kFrames[0] << " s frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FrameRateRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrameRateCase>& info) { return info.param.name; });

} // namespace
} // namespace crumple::test
