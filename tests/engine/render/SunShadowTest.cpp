// The sun's shadow as a player sees it: a box on flat ground, seen from a chase camera, casts one
// continuous dark shadow (no lit stripe through it, also where it crosses from one cascade to the next),
// and the lit ground around it is even (no acne bands). Checked at every quality level.
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr float kBoxSize = 2.0f;
const Vector3 kBoardAt{-5.0f, 1.5f, 4.0f};
const Vector3 kBoardFace = kBoardAt + Vector3(-0.7071f, 0.0f, -0.7071f) * 0.25f; // centre of its lit face

struct Frame {
    const GlBackend* gl;
    // Luminance 0..255 at a pixel counted from the bottom-left.
    double Luma(int x, int y) const {
        x = std::clamp(x, 0, gl->capturedWidth() - 1);
        y = std::clamp(y, 0, gl->capturedHeight() - 1);
        const uint8_t* p = &gl->capturedPixels()[(static_cast<size_t>(y) * gl->capturedWidth() + x) * 4];
        return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    }
    // Mean and variance of luminance in a square of `half` pixels around (x, y).
    std::pair<double, double> Patch(int x, int y, int half) const {
        double sum = 0, sq = 0;
        int n = 0;
        for (int j = y - half; j <= y + half; ++j)
            for (int i = x - half; i <= x + half; ++i, ++n) {
                double l = Luma(i, j);
                sum += l;
                sq += l * l;
            }
        double mean = sum / n;
        return {mean, sq / n - mean * mean};
    }
};

class SunShadow : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        options.msaaSamples = 0;
        auto gl = GlBackend::Create(options);
        if (!gl) GTEST_SKIP() << "no GL context on this machine";
        gl_ = gl.get();
        gl_->SetCaptureFrames(true);
        engine_ = std::make_unique<Engine>();
        engine_->AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        before_ = QualitySettings::GetQualityLevel();
        QualitySettings::SetQualityLevel(GetParam());
    }
    void TearDown() override { QualitySettings::SetQualityLevel(before_); }

    GameObject* Solid(const std::string& name, MeshPtr mesh, Color color, Vector3 at) {
        GameObject* o = engine_->activeScene().CreateGameObject(name);
        o->transform()->SetPosition(at);
        o->AddComponent<MeshFilter>(std::move(mesh));
        auto m = std::make_shared<Material>(name, color);
        m->smoothness = 0.0f;
        o->AddComponent<MeshRenderer>()->SetSharedMaterials({m});
        return o;
    }

    // Flat pale ground, a box at the origin, the sun low on the left: the shadow falls to the right.
    Camera* Build() {
        Scene& scene = engine_->activeScene();
        Solid("Ground", MeshFactory::Plane(400, 400, 8, 8), Color(0.7f, 0.7f, 0.7f), {});
        Solid("Box", MeshFactory::Box({kBoxSize, kBoxSize, kBoxSize}), Color(0.8f, 0.3f, 0.2f),
              {0, kBoxSize * 0.5f, 0});
        // An upright board turned to face both the sun and the camera: it casts into the map and receives
        // from it, which is where acne shows.
        GameObject* board =
            Solid("Board", MeshFactory::Box({3.0f, 3.0f, 0.5f}), Color(0.7f, 0.7f, 0.7f), kBoardAt);
        board->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
        GameObject* sun = scene.CreateGameObject("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(30, 75, 0));
        auto* light = sun->AddComponent<Light>(LightType::Directional);
        light->shadows = true;
        sunDir_ = sun->transform()->forward();
        GameObject* cam = scene.CreateGameObject("Camera");
        cam->transform()->SetPosition({-1.5f, 3.5f, -14.0f});
        cam->transform()->LookAt({0.0f, 0.0f, 3.0f});
        auto* camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
        return camera;
    }

    GlBackend* gl_ = nullptr;
    std::unique_ptr<Engine> engine_;
    Vector3 sunDir_;
    int before_ = 0;
};

TEST_P(SunShadow, OneContinuousShadowAndEvenLitGround) {
    Camera* camera = Build();
    engine_->Step(1.0f / 60.0f);
    Frame frame{gl_};
    ASSERT_EQ(gl_->capturedWidth(), kWidth);

    // Where the box's vertical centre line falls on the ground: from its foot to the shadow of its top.
    Vector3 tip = Vector3(0, kBoxSize, 0) + sunDir_ * (kBoxSize / -sunDir_.y);
    Vector3 lit = Vector3(-2.5f, 0.0f, -1.0f); // open ground on the sunny side of the box
    Vector3 litScreen = camera->WorldToScreenPoint(lit);
    auto [litMean, litVariance] =
        frame.Patch(static_cast<int>(litScreen.x), static_cast<int>(litScreen.y), 12);
    EXPECT_GT(litMean, 100.0) << "sunlit ground";
    EXPECT_LT(litVariance, 6.0) << "lit ground is even: no acne bands";
    Vector3 boardScreen = camera->WorldToScreenPoint(kBoardFace);
    auto [boardMean, boardVariance] =
        frame.Patch(static_cast<int>(boardScreen.x), static_cast<int>(boardScreen.y), 10);
    EXPECT_GT(boardMean, 100.0) << "the board faces the sun";
    EXPECT_LT(boardVariance, 6.0) << "a sloped surface that shadows itself shows no acne bands";

    double brightest = 0;
    for (float s = 0.55f; s <= 0.92f; s += 0.01f) {
        Vector3 p = camera->WorldToScreenPoint(tip * s);
        brightest = std::max(brightest, frame.Luma(static_cast<int>(p.x), static_cast<int>(p.y)));
    }
    EXPECT_LT(brightest, litMean * 0.7) << "no lit stripe inside the shadow at level " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Quality, SunShadow, ::testing::Values(0, 1, 2));

} // namespace
} // namespace crumple::test
