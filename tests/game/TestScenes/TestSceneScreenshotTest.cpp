// The GL back-end draws the test scene into a real context and the picture is not empty. Without a GL
// context (no driver at all) the test is reported as skipped, not passed.
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/TestScenes/TestScene.h"
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

namespace crumple::test {
namespace {

struct ImageStats {
    double mean = 0, variance = 0;
    int width = 0, height = 0;
};

ImageStats Measure(const std::string& path) {
    ImageStats s;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &channels, 3);
    if (!data) return s;
    size_t n = static_cast<size_t>(s.width) * s.height * 3;
    double sum = 0, sq = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += data[i];
        sq += static_cast<double>(data[i]) * data[i];
    }
    stbi_image_free(data);
    s.mean = sum / n;
    s.variance = sq / n - s.mean * s.mean;
    return s;
}

// Renders a few frames of a scene at 640x360 and writes the last one; skips when there is no GL.
class Screenshot : public ::testing::TestWithParam<const char*> {};

TEST_P(Screenshot, SceneRendersAPicture) {
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.hidden = true;
    options.vsync = false;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    GlBackend* backend = gl.get();
    Engine engine;
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
    std::string which = GetParam();
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/assets"};
    if (which == "code") {
        TestScene::Build(engine.activeScene());
    } else {
        auto scene = SceneLoader::LoadScene(db, "scenes/test_scene.json", "test_scene", -1);
        ASSERT_NE(scene, nullptr);
        engine.ReplaceActiveScene(std::move(scene));
    }
    backend->SetCaptureFrames(true);
    for (int i = 0; i < 3; ++i)
        engine.Step(1.0f / 60.0f);
    EXPECT_GT(backend->lastStats().drawCalls, 20);
    EXPECT_GT(backend->lastStats().triangles, 5000);

    std::string path =
        (std::filesystem::temp_directory_path() / ("crumple_test_scene_" + which + ".png")).string();
    ASSERT_TRUE(backend->SaveScreenshot(path));
    ImageStats s = Measure(path);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 360);
    // A blank, black or single-colour frame fails these; a lit scene with sky and shadows passes easily.
    EXPECT_GT(s.mean, 40.0);
    EXPECT_LT(s.mean, 240.0);
    EXPECT_GT(s.variance, 200.0);
}

INSTANTIATE_TEST_SUITE_P(TestScene, Screenshot, ::testing::Values("code", "file"));

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// The shaders stay within GLSL ES 3.00, so an ES 3.0 context (a phone's) draws the same scene.
TEST(ScreenshotGles, TestSceneDrawsOnAnEsContext) {
    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.hidden = true;
    options.vsync = false;
    options.glesOnly = true;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine";
    EXPECT_TRUE(gl->window().isGles());
    GlBackend* backend = gl.get();
    Engine engine;
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
    TestScene::Build(engine.activeScene());
    backend->SetCaptureFrames(true);
    engine.Step(1.0f / 60.0f);
    EXPECT_GT(backend->lastStats().triangles, 5000);
    std::string path = (std::filesystem::temp_directory_path() / "crumple_test_scene_gles.png").string();
    ASSERT_TRUE(backend->SaveScreenshot(path));
    ImageStats s = Measure(path);
    EXPECT_GT(s.variance, 200.0);
}

} // namespace
} // namespace crumple::test
