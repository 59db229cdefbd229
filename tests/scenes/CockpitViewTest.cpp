// The in-car view as the player sees it: the steering wheel is in the frame, in front of the driver, and it
// turns (in the picture too) when the player steers.
#include "engine/core/Mathf.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crumple::test {
namespace {

constexpr int kWidth = 480, kHeight = 270;
constexpr int kFirstPersonPreset = 2; // "First person" in the player templates

// Mean absolute difference of two captures inside a pixel box (x0, y0, x1, y1 from the bottom-left).
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1,
                  int y1) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x, ++n)
            for (int c = 0; c < 3; ++c) {
                size_t i = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
                sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
            }
    return n ? sum / n : 0.0;
}

TEST(CockpitView, TheSteeringWheelIsInTheFrameAndTurnsWithTheCar) {
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("crumple-cockpit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(prefs);
    KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
    KeyValueStore::Shared().SetInt("CameraIndex0", kFirstPersonPreset);
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = 0;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    GlBackend* backend = gl.get();
    {
        Engine engine;
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions input;
        input.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        auto* inputSystem = engine.AddSystem(std::make_unique<InputSystem>(input));
        engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        ASSERT_TRUE(SceneManager::Get().OpenNow("proving_ground"));
        ASSERT_TRUE(
            inputSystem->LoadScript(CRUMPLE_SOURCE_DIR "/tests/fixtures/input/steer_right_in_place.json"));
        backend->SetCaptureFrames(true);
        engine.Step(1.0f / 60.0f);
        CarController* car =
            GameController::Instance() ? GameController::Instance()->PlayerCar1.get() : nullptr;
        ASSERT_TRUE(car);
        Transform* wheel = car->SteerWheel.get();
        ASSERT_TRUE(wheel) << "the sedan has a steering-wheel model";
        auto* wheelRenderer = wheel->gameObject()->GetComponent<MeshRenderer>();
        ASSERT_TRUE(wheelRenderer) << "and it is drawn";
        for (int i = 0; i < 10; ++i) // the camera settles into the seat
            engine.Step(1.0f / 60.0f);

        // In the frame: the rim's top and the hub project inside the picture, in front of the camera.
        Camera* camera = Camera::main();
        ASSERT_TRUE(camera);
        Vector3 hub = camera->WorldToViewportPoint(wheel->position());
        Vector3 top = camera->WorldToViewportPoint(wheel->TransformPoint({0.0f, 0.18f, 0.0f}));
        for (Vector3 p : {hub, top}) {
            EXPECT_GT(p.z, 0.2f) << "in front of the driver";
            EXPECT_GT(p.x, 0.05f);
            EXPECT_LT(p.x, 0.95f);
            EXPECT_GT(p.y, -0.05f) << "the hub may sit low, the rim shows";
        }
        EXPECT_GT(top.y, 0.08f) << "the top of the rim is well inside the picture";
        EXPECT_LT(top.y, 0.6f) << "and below the middle, where the road is";

        // The picture around the wheel shows it: drawing it or not changes those pixels.
        const int x0 = static_cast<int>((hub.x - 0.2f) * kWidth),
                  x1 = static_cast<int>((hub.x + 0.2f) * kWidth);
        const int y0 = 0, y1 = static_cast<int>((top.y + 0.05f) * kHeight);
        engine.Step(1.0f / 60.0f);
        std::vector<uint8_t> straight = backend->capturedPixels();
        wheelRenderer->SetEnabled(false);
        engine.Step(1.0f / 60.0f);
        std::vector<uint8_t> without = backend->capturedPixels();
        wheelRenderer->SetEnabled(true);
        EXPECT_GT(Difference(straight, without, x0, y0, x1, y1), 4.0) << "the wheel is visible";

        // Steering right (held from 0.3 s) turns the model and the picture of it.
        float startRoll = wheel->localEulerAngles().z;
        for (int i = 0; i < 60; ++i)
            engine.Step(1.0f / 60.0f);
        EXPECT_GT(car->CurrentSteerAngle(), 10.0f) << "the front wheels steer";
        float roll = Mathf::DeltaAngle(startRoll, wheel->localEulerAngles().z);
        EXPECT_GT(std::fabs(roll), 60.0f) << "the steering wheel turns with them";
        std::vector<uint8_t> steered = backend->capturedPixels();
        EXPECT_GT(Difference(straight, steered, x0, y0, x1, y1), 2.0) << "and the turn shows";
    }
    std::filesystem::remove_all(prefs);
}

} // namespace
} // namespace crumple::test
