// The proving ground and the lit test scene as a player first sees them, at every quality level: the
// picture is not flat, and the ground near the camera shows texture detail (grain, stones, blades) that a
// flat colour would not have, measured as the variance inside small blocks of pixels.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/GlBackend.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace crumple::test {
namespace {

struct Look {
    double variance = 0;     // luminance over the whole picture
    double groundDetail = 0; // mean variance inside 8x8 blocks of the ground strip near the camera
};

double Luma(const std::vector<uint8_t>& px, int w, int x, int y) {
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
}

// `columns` picks the part of the bottom strip that shows ground (the car sits in the middle).
Look Measure(const GlBackend& gl, std::pair<double, double> columns) {
    const auto& px = gl.capturedPixels();
    int w = gl.capturedWidth(), h = gl.capturedHeight();
    Look look;
    double sum = 0, sq = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double l = Luma(px, w, x, y);
            sum += l;
            sq += l * l;
        }
    double n = static_cast<double>(w) * h;
    look.variance = sq / n - (sum / n) * (sum / n);
    constexpr int kBlock = 8;
    int blocks = 0;
    double detail = 0;
    for (int by = 0; by + kBlock <= h / 8; by += kBlock)
        for (int bx = static_cast<int>(columns.first * w);
             bx + kBlock <= static_cast<int>(columns.second * w); bx += kBlock) {
            double s = 0, q = 0;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x) {
                    double l = Luma(px, w, x, y);
                    s += l;
                    q += l * l;
                }
            double m = s / (kBlock * kBlock);
            detail += q / (kBlock * kBlock) - m * m;
            ++blocks;
        }
    look.groundDetail = blocks ? detail / blocks : 0.0;
    return look;
}

struct SceneCase {
    const char* scene;
    std::pair<double, double> groundColumns;
};

void PrintTo(const SceneCase& c, std::ostream* out) {
    *out << c.scene;
}

class SceneLook : public ::testing::TestWithParam<std::tuple<SceneCase, int>> {};

TEST_P(SceneLook, PictureHasDepthAndTheNearGroundHasTexture) {
    auto [which, level] = GetParam();
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("crumple-look-" + std::to_string(::getpid()));
    std::filesystem::create_directories(prefs);
    KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
    WindowOptions options;
    options.width = 480;
    options.height = 270;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = 0;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    GlBackend* backend = gl.get();
    int before = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(level);
    {
        Engine engine;
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions input;
        input.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        engine.AddSystem(std::make_unique<InputSystem>(input));
        engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        ASSERT_TRUE(SceneManager::Get().OpenNow(which.scene));
        backend->SetDrawOnlyCaptured(true);
        for (int i = 0; i < 20; ++i) // the car settles on its springs, the camera swings in behind it
            engine.Step(1.0f / 60.0f);
        backend->SetCaptureFrames(true);
        engine.Step(1.0f / 60.0f);
        ASSERT_EQ(backend->capturedWidth(), 480);
        Look look = Measure(*backend, which.groundColumns);
        EXPECT_GT(look.variance, 300.0) << which.scene << " at level " << level << ": sky, ground and props";
        // Flat shaded ground measures well under 1 here; the generated textures give several times more.
        EXPECT_GT(look.groundDetail, 4.0) << which.scene << " at level " << level;
    }
    QualitySettings::SetQualityLevel(before);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneLook,
                         ::testing::Combine(::testing::Values(SceneCase{"proving_ground", {0.0, 0.3}},
                                                              SceneCase{"test_scene", {0.7, 1.0}}),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).scene) + "_level" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace crumple::test
