// The start of every level (build scenes 6 to 24) drawn offscreen at 1280x720 through the game executable:
// the picture must show a place, not a flat screen (a missing sky, ground or camera leaves one colour). The
// pictures stay in <build>/level-shots/ for a person to look through. Without a GL context the cases skip.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace crumple::test {
namespace {

constexpr int kFirstLevel = 6;
// A place has light and shade: the spread of brightness over the picture (0..255) ...
constexpr double kMinBrightnessSpread = 10.0;
// ... and several colours, each covering a real share of it (colours by 16 levels per channel).
constexpr int kMinColours = 6;
constexpr double kMinColourShare = 0.005;

std::vector<std::string> LevelNames() {
    std::ifstream in(std::string(CRUMPLE_SOURCE_DIR) + "/assets/build.json");
    nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (!build.is_object() || !build["scenes"].is_array()) return names;
    const auto& scenes = build["scenes"];
    for (size_t i = kFirstLevel; i < scenes.size(); ++i)
        names.push_back(std::filesystem::path(scenes[i].get<std::string>()).stem().string());
    return names;
}

std::filesystem::path ShotDir() {
    // The executable lives in <build>/bin.
    auto dir = std::filesystem::path(CRUMPLE_EXE).parent_path().parent_path() / "level-shots";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string RunGame(const std::string& args, int& status) {
    std::string command = "cd " CRUMPLE_SOURCE_DIR
                          " && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " CRUMPLE_EXE " " +
                          args + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

struct PictureFigures {
    double brightnessSpread = 0.0;
    int colours = 0; // colours covering at least kMinColourShare of the picture
};

PictureFigures Measure(const std::string& path) {
    PictureFigures f;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!data) return f;
    const size_t pixels = static_cast<size_t>(w) * h;
    double sum = 0.0, sumSqr = 0.0;
    std::map<int, size_t> buckets;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = data + i * 3;
        const double y = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        sum += y;
        sumSqr += y * y;
        ++buckets[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
    stbi_image_free(data);
    const double mean = sum / pixels;
    f.brightnessSpread = std::sqrt(std::max(0.0, sumSqr / pixels - mean * mean));
    for (const auto& [colour, count] : buckets)
        if (count >= kMinColourShare * pixels) ++f.colours;
    return f;
}

class LevelStart : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelStart, ShowsAPlaceNotAFlatScreen) {
    const std::string level = GetParam();
    const std::string shot = (ShotDir() / (level + ".png")).string();
    std::filesystem::remove(shot);
    int status = -1;
    std::string out = RunGame("--headless --scene " + level +
                                  " --fixed-frame 0.02 --frames 30 --window 1280x720 "
                                  "--screenshot " +
                                  shot,
                              status);
    if (out.find("needs a GL context") != std::string::npos) GTEST_SKIP() << "no GL context on this machine";
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(std::filesystem::exists(shot)) << out;
    std::printf("[ picture  ] %s\n", shot.c_str());
    PictureFigures f = Measure(shot);
    EXPECT_GE(f.brightnessSpread, kMinBrightnessSpread) << level << ": the picture is nearly one brightness";
    EXPECT_GE(f.colours, kMinColours) << level << ": the picture has too few colours to be a place";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStart, ::testing::ValuesIn(LevelNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace crumple::test
