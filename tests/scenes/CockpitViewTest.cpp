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

// A hidden GL window of the test's size, with the player's view set to the seat in a fresh data folder.
std::unique_ptr<GlBackend> SeatViewBackend(const std::filesystem::path& prefs) {
    std::filesystem::create_directories(prefs);
    KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
    KeyValueStore::Shared().SetInt("CameraIndex0", kFirstPersonPreset);
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = 0;
    return GlBackend::Create(options);
}

// Mean luminance (0..1) of a capture inside a pixel box.
double Luminance(const std::vector<uint8_t>& a, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x, ++n) {
            size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
            sum += (0.299 * a[i] + 0.587 * a[i + 1] + 0.114 * a[i + 2]) / 255.0;
        }
    return n ? sum / n : 0.0;
}

// The dials as the driver sees them, by day and at night: in the picture, lit, and with needles that stand
// out from their faces (the cabin was once so dark that neither could be made out).
TEST(CockpitView, TheDialsAreInViewAndLitEnoughToRead) {
    for (const char* scene : {"proving_ground", "Crash4"}) {
        std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                      ("crumple-dials-" + std::to_string(::getpid()) + "-" + scene);
        auto gl = SeatViewBackend(prefs);
        if (!gl) GTEST_SKIP() << "no GL context on this machine";
        GlBackend* backend = gl.get();
        {
            Engine engine;
            AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
            engine.AddSystem(std::make_unique<PhysicsWorld>());
            engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
            ASSERT_TRUE(SceneManager::Get().OpenNow(scene)) << scene;
            backend->SetCaptureFrames(true);
            for (int i = 0; i < 12; ++i)
                engine.Step(1.0f / 60.0f);
            CarController* car =
                GameController::Instance() ? GameController::Instance()->PlayerCar1.get() : nullptr;
            ASSERT_TRUE(car) << scene;
            Camera* camera = Camera::main();
            ASSERT_TRUE(camera) << scene;
            for (const char* dial : {"SpeedDial", "RevDial"}) {
                Transform* face = nullptr;
                for (Transform* t : car->GetComponentsInChildren<Transform>())
                    if (t->gameObject()->name == dial) face = t;
                ASSERT_TRUE(face) << dial;
                auto* needle = face->GetComponentsInChildren<MeshRenderer>().front();
                Vector3 p = camera->WorldToViewportPoint(face->position());
                EXPECT_GT(p.z, 0.2f) << scene << " " << dial;
                EXPECT_GT(p.x, 0.05f) << scene << " " << dial;
                EXPECT_LT(p.x, 0.95f) << scene << " " << dial;
                EXPECT_GT(p.y, 0.05f) << scene << " " << dial << ": inside the picture, not at its edge";
                const int cx = static_cast<int>(p.x * kWidth), cy = static_cast<int>(p.y * kHeight);
                const int r = 4; // pixels: inside a dial face at this size
                engine.Step(1.0f / 60.0f);
                std::vector<uint8_t> with = backend->capturedPixels();
                needle->SetEnabled(false);
                engine.Step(1.0f / 60.0f);
                std::vector<uint8_t> without = backend->capturedPixels();
                needle->SetEnabled(true);
                double lit = Luminance(without, cx - r, cy - r, cx + r, cy + r);
                double contrast = Difference(with, without, cx - r, cy - r, cx + r, cy + r);
                std::printf("[ measured ] %s %s: face %.2f, needle contrast %.1f\n", scene, dial, lit,
                            contrast);
                EXPECT_GT(lit, 0.2) << scene << " " << dial << ": the face is lit";
                EXPECT_GT(contrast, 4.0) << scene << " " << dial << ": the needle shows against it";
            }
        }
        std::filesystem::remove_all(prefs);
    }
}

TEST(CockpitView, TheSteeringWheelIsInTheFrameAndTurnsWithTheCar) {
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("crumple-cockpit-" + std::to_string(::getpid()));
    auto gl = SeatViewBackend(prefs);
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
