// What reaches the screen through the GL back-end: per-renderer emission overrides, viewport rectangles
// of split cameras and blending. Pixels are read back from the written screenshot. Skipped without GL.
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

namespace crumple::test {
namespace {

// Draws real frames into a hidden 200 x 100 window. A test adds cameras and quads to the engine's
// scene, calls Step to draw a frame and then reads single pixels of it through Pixel.
class GlDraw : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = 200;
        options.height = 100;
        options.hidden = true;
        options.vsync = false;
        options.msaaSamples = 0;
        auto gl = GlBackend::Create(options);
        // Leaves SetUp with both pointers still null. GoogleTest does not run the test body after
        // a skip here, so the bodies may use them without a check.
        if (!gl) GTEST_SKIP() << "no GL context on this machine";
        // Taken before the move below hands the back-end to the RenderSystem, which itself goes to
        // the engine. Both pointers are borrowed.
        backend = gl.get();
        system = engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        // Fog would tint the quads by distance and shift the colours that the tests compare.
        system->environment.fogDensity = 0.0f;
        backend->SetCaptureFrames(true);
    }

    // Looks along +Z from z -5, so a larger z lies farther away. The solid background means that
    // any pixel not covered has a known colour.
    Camera* MakeCamera(Rect rect, Color background) {
        GameObject* o = engine.activeScene().CreateGameObject("Cam");
        o->transform()->SetPosition({0, 0, -5});
        Camera* c = o->AddComponent<Camera>();
        c->rect = rect;
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = background;
        return c;
    }
    // A plane of 40 x 40 facing the camera, large enough to fill the view at the depths used here.
    // Pass z to put one quad behind another.
    MeshRenderer* Quad(MaterialPtr material, float z = 0.0f) {
        GameObject* o = engine.activeScene().CreateGameObject("Quad");
        o->transform()->SetPosition({0, 0, z});
        o->transform()->SetRotation(Quaternion::Euler(-90, 0, 0)); // the plane's +Y now faces the camera (-Z)
        o->AddComponent<MeshFilter>(MeshFactory::Plane(40, 40));
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    // RGB at (x, y) from the top-left of the last frame.
    std::array<int, 3> Pixel(int x, int y) {
        // One file per process: ctest runs these tests side by side.
        std::string path = (std::filesystem::temp_directory_path() /
                            ("crumple_gl_draw_" + std::to_string(::getpid()) + ".png"))
                               .string();
        // Goes through a file, so a test reads the same picture that a user's screenshot would
        // hold. Call it after a Step, since it shows the last frame drawn.
        EXPECT_TRUE(backend->SaveScreenshot(path));
        int w = 0, h = 0, n = 0;
        // The final 3 asks for three channels whatever the file has, which is why the index below
        // steps by 3 and not by n.
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        std::filesystem::remove(path);
        // Stays at -1, which no real channel can hold, when the image cannot be loaded or the
        // point lies past its right or lower edge.
        std::array<int, 3> rgb{-1, -1, -1};
        if (data && x < w && y < h)
            for (int k = 0; k < 3; ++k)
                rgb[k] = data[(y * w + x) * 3 + k];
        stbi_image_free(data);
        return rgb;
    }

    Engine engine;
    // Borrowed from the engine above, like system below, and valid only as long as it lives.
    GlBackend* backend = nullptr;
    RenderSystem* system = nullptr;
};

// Draws the same quad twice, without and with the block, so the change in the pixel can only come
// from the block.
TEST_F(GlDraw, PropertyBlockEmissionOverridesTheSharedMaterial) {
    MakeCamera({0, 0, 1, 1}, Color::black());
    auto dark = std::make_shared<Material>("Dark", Color::black());
    dark->unlit = true;
    MeshRenderer* quad = Quad(dark);
    engine.Step(1.0f / 60.0f);
    auto before = Pixel(100, 50);
    EXPECT_LT(before[0], 10) << "unlit black shows black";

    MaterialPropertyBlock block;
    // 0.7 of 255 is about 178, so the bound of 150 below leaves some room, while red and blue get
    // nothing.
    block.SetColor("_EmissionColor", Color(0.0f, 0.7f, 0.0f));
    quad->SetPropertyBlock(block);
    engine.Step(1.0f / 60.0f);
    auto lit = Pixel(100, 50);
    EXPECT_LT(lit[0], 20);
    EXPECT_GT(lit[1], 150) << "the override reaches the shader";
    EXPECT_EQ(dark->emissionColor, Color::black()) << "the shared material is untouched";
}

// Each camera must clear only its own half: with a full clear, the camera drawn last would paint
// over the other one's colour. The samples at x 20 and 180 are far from the border at 100.
TEST_F(GlDraw, SplitCamerasDrawIntoTheirOwnRectangles) {
    MakeCamera({0, 0, 0.5f, 1}, Color(1, 0, 0));
    MakeCamera({0.5f, 0, 0.5f, 1}, Color(0, 0, 1));
    engine.Step(1.0f / 60.0f);
    auto left = Pixel(20, 50), right = Pixel(180, 50);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 50);
    EXPECT_GT(right[2], 200);
    EXPECT_LT(right[0], 50);
}

// Black at alpha 0.5 over white gives about 127 of 255. The bounds of 90 and 170 exclude both the
// glass drawn solid (0) and the white untouched (255).
TEST_F(GlDraw, TransparentMaterialBlendsOverWhatIsBehind) {
    MakeCamera({0, 0, 1, 1}, Color::black());
    auto white = std::make_shared<Material>("White", Color::white());
    white->unlit = true;
    Quad(white, 2.0f);
    auto glass = std::make_shared<Material>("Glass", Color(0, 0, 0, 0.5f));
    glass->unlit = true;
    glass->blendMode = BlendMode::Transparent;
    Quad(glass, 0.0f);
    engine.Step(1.0f / 60.0f);
    auto p = Pixel(100, 50);
    EXPECT_GT(p[0], 90);
    EXPECT_LT(p[0], 170) << "half of the white shows through";
}

// A NaN fog density, a shadow map of 1,048,576 a side and a negative shadow distance must not stop
// the frame or spoil it. Fog, shadows and skybox are all in use, so each bad value reaches the
// code that reads it.
TEST_F(GlDraw, BadEnvironmentValuesStillGiveAPicture) {
    system->environment.fogDensity = NAN;
    system->environment.shadowMapSize = 1 << 20;
    system->environment.shadowDistance = -5.0f;
    Camera* cam = MakeCamera({0, 0, 1, 1}, Color::black());
    cam->clearFlags = CameraClearFlags::Skybox;
    GameObject* sun = engine.activeScene().CreateGameObject("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, 0, 0));
    auto* light = sun->AddComponent<Light>(LightType::Directional);
    light->shadows = true;
    Quad(std::make_shared<Material>("Grey", Color::grey()), 3.0f);
    engine.Step(1.0f / 60.0f);
    auto centre = Pixel(100, 50);
    // The sum of the three channels, so the tint from sun and sky does not matter, only that some
    // light arrives.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << "lit, not black or NaN";
}

// Overlay rectangles are in pixels with y counted up from the bottom, while Pixel counts rows from
// the top. Row 90 of 100 is therefore about 10 above the bottom edge.
TEST_F(GlDraw, OverlayQuadsDrawOverTheSceneInPixels) {
    MakeCamera({0, 0, 1, 1}, Color::black());
    int calls = 0;
    // Captures calls by reference, so the pass must be removed, or the engine no longer stepped,
    // before calls goes out of scope.
    int token = system->AddOverlayPass([&calls](OverlayBatch& batch, int w, int h) {
        ++calls;
        EXPECT_EQ(w, 200);
        EXPECT_EQ(h, 100);
        batch.Add(Rect(0, 0, 50, 50), Color(1, 0, 0));         // bottom-left corner
        batch.Add(Rect(20, 20, 10, 10), Color(0, 0, 1, 0.5f)); // half-transparent, drawn after
        batch.Add(Rect(100, 0, -5, 10), Color::white());       // no size: skipped
    });
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    // Three were added, but the one with a width of -5 is dropped.
    EXPECT_EQ(system->overlay().quads().size(), 2u);
    auto red = Pixel(10, 90); // 10 px from the left, 10 from the bottom (rows counted from the top)
    EXPECT_GT(red[0], 200);
    // About 25 from the left and from the bottom, inside both rectangles. Half blue over red
    // leaves roughly 127 in each of the two channels.
    auto mixed = Pixel(25, 75);
    EXPECT_GT(mixed[0], 90);
    EXPECT_GT(mixed[2], 90) << "later quads blend over earlier ones";
    auto outside = Pixel(150, 20);
    EXPECT_LT(outside[0], 10);

    // The token from AddOverlayPass names the pass to remove. The count staying at 1 shows that
    // the callback is no longer run.
    system->RemoveOverlayPass(token);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(Pixel(10, 90)[0], 10) << "nothing drawn once the pass is gone";
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// Has the same set-up and the same skip, under a test suite name of its own.
class GlParticles : public GlDraw {};

// Compares three points of one frame: bare road, alpha-blended smoke left of the centre and
// additive sparks right of it. The road is unlit, so the sun lights the smoke without changing the
// reference.
TEST_F(GlParticles, SunlitPaleSmokeLightensADarkRoadAndSparksAddLight) {
    MakeCamera(Rect(0, 0, 1, 1), Color(0, 0, 0));
    GameObject* sun = engine.activeScene().CreateGameObject("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(60, 0, 0));
    sun->AddComponent<Light>(LightType::Directional)->shadows = false;
    MaterialPtr road = std::make_shared<Material>("Road", Color(0.2f, 0.2f, 0.2f));
    road->unlit = true;
    Quad(road, 2.0f);
    GameObject* o = engine.activeScene().CreateGameObject("Smoke");
    auto* smoke = o->AddComponent<ParticleSystem>();
    smoke->main.playOnAwake = false;
    // Without fading, alpha keeps the emitted value, so the bounds below do not depend on age.
    smoke->fadeOut = false;
    ParticleSystem::EmitParams p;
    p.position = Vector3(-1.0f, 0, 1.0f);
    p.velocity = Vector3::zero();
    p.startSize = 1.5f;
    p.startColor = Color(0.9f, 0.9f, 0.9f, 0.5f);
    smoke->Emit(p, 1);
    GameObject* s = engine.activeScene().CreateGameObject("Sparks");
    auto* sparks = s->AddComponent<ParticleSystem>();
    sparks->main.playOnAwake = false;
    sparks->fadeOut = false;
    sparks->blend = ParticleBlend::Additive;
    // Reuses the smoke's parameters: size and zero velocity carry over, and only the place and the
    // colour change.
    p.position = Vector3(1.0f, 0, 1.0f);
    p.startColor = Color(0.6f, 0.4f, 0.1f, 1.0f);
    sparks->Emit(p, 1);
    // A step of zero seconds draws the frame without ageing or moving the particles.
    engine.Step(0.0f);
    auto bare = Pixel(100, 10), pale = Pixel(80, 50), bright = Pixel(120, 50);
    // 0.2 of 255 is 51, the road's colour as given.
    EXPECT_NEAR(bare[0], 51, 6);
    EXPECT_GT(pale[0], bare[0] + 40) << "alpha smoke over the road";
    EXPECT_GT(bright[0], bare[0] + 80) << "additive sparks";
    EXPECT_GT(bright[0], bright[2] + 60) << "their colour";
}

} // namespace
} // namespace crumple::test
