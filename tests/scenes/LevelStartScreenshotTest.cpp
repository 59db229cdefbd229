// The start of every level (build scenes 6 to 24) drawn offscreen at 1280x720 through the game executable:
// the picture must show a place, not a flat screen (a missing sky, ground or camera leaves one colour), and
// the road's markings and the far backdrop must be in it: the same start drawn again without each of them
// differs where they were. The pictures stay in <build>/level-shots/ for a person to look through. Without
// a GL context the cases skip.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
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
// A pixel changed by a scene object: this much brighter or darker (0..255, any channel) ...
constexpr int kChangedBy = 3;
// ... and the share of the picture the markings and the backdrop must each change at the start.
constexpr double kMinMarkingShare = 0.002;
constexpr double kMinBackdropShare = 0.002;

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

// An assets folder that is the game's own but for `level`'s scene, from which the objects named in `drop`
// are left out; everything else is linked, not copied.
std::filesystem::path AssetsWithout(const std::string& level, const std::set<std::string>& drop,
                                    const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(CRUMPLE_SOURCE_DIR) / "assets";
    const fs::path dir = ShotDir() / "without" / (level + "-" + tag);
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "scenes"))
        if (entry.path().filename() != level + ".json")
            fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
    std::ifstream in(source / "scenes" / (level + ".json"));
    nlohmann::json scene = nlohmann::json::parse(in);
    auto& objects = scene["objects"];
    for (auto it = objects.begin(); it != objects.end();)
        it =
            it->contains("name") && drop.count((*it)["name"].get<std::string>()) ? objects.erase(it) : it + 1;
    std::ofstream(dir / "scenes" / (level + ".json")) << scene.dump();
    return dir;
}

// The share of the pixels that differ by kChangedBy or more between two pictures of one size.
double ChangedShare(const std::string& a, const std::string& b) {
    int w = 0, h = 0, wb = 0, hb = 0, channels = 0;
    unsigned char* pa = stbi_load(a.c_str(), &w, &h, &channels, 3);
    unsigned char* pb = stbi_load(b.c_str(), &wb, &hb, &channels, 3);
    double share = -1.0;
    if (pa && pb && w == wb && h == hb) {
        size_t changed = 0;
        const size_t pixels = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < pixels * 3; i += 3) {
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(int(pa[i + c]) - int(pb[i + c])) >= kChangedBy;
            changed += differs ? 1 : 0;
        }
        share = static_cast<double>(changed) / pixels;
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return share;
}

TEST_P(LevelStart, ShowsTheRoadMarkingsAndTheBackdrop) {
    const std::string level = GetParam();
    const std::string shotArgs =
        " --headless --scene " + level + " --fixed-frame 0.02 --frames 30 --window 1280x720 --screenshot ";
    auto shoot = [&](const std::string& assets, const std::string& tag) {
        const std::string shot = (ShotDir() / (level + "-" + tag + ".png")).string();
        std::filesystem::remove(shot);
        int status = -1;
        std::string out = RunGame((assets.empty() ? "" : "--assets " + assets) + shotArgs + shot, status);
        if (out.find("needs a GL context") != std::string::npos) return std::string("skip");
        EXPECT_EQ(status, 0) << out;
        return shot;
    };
    const std::string with = shoot("", "with");
    if (with == "skip") GTEST_SKIP() << "no GL context on this machine";
    struct Case {
        const char* what;
        std::set<std::string> objects;
        double minShare;
    };
    for (const Case& c : {Case{"markings", {"Markings", "Kerbs 1", "Kerbs 2"}, kMinMarkingShare},
                          Case{"backdrop", {"Backdrop"}, kMinBackdropShare}}) {
        SCOPED_TRACE(c.what);
        const std::string without =
            shoot(AssetsWithout(level, c.objects, c.what).string(), std::string("no-") + c.what);
        const double share = ChangedShare(with, without);
        std::printf("[ changed  ] %s %s %.4f\n", level.c_str(), c.what, share);
        EXPECT_GE(share, c.minShare) << level << ": the " << c.what << " hardly show at the start";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStart, ::testing::ValuesIn(LevelNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace crumple::test
