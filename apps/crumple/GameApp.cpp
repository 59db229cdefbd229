#include "apps/crumple/GameApp.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/GlBackend.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TestScene.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Tools/AIRaceSetup.h"
#include "game/Tools/Autopilot.h"
#include "game/Tools/ScriptedDriveSetup.h"
#include <SDL.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace crumple {
namespace {
constexpr double kDefaultFrame = 1.0 / 60.0;
constexpr const char* kDefaultStartScene = "proving_ground";
// The demo ./play runs without a display: a scripted lap of the proving ground, recorded and photographed.
constexpr double kDemoSeconds = 12.0;
constexpr const char* kDemoDrive = "drives/demo.json";
constexpr const char* kDemoOutput = "out";
} // namespace

void GameApp::PrepareDemo() {
    if (!options_.demo) return;
    std::error_code ec;
    std::filesystem::create_directories(kDemoOutput, ec);
    // A frame count, not --seconds, so only the last frame has to be drawn and read back.
    if (!options_.seconds && !options_.frames) options_.frames = std::lround(kDemoSeconds / kDefaultFrame);
    if (!options_.fixedFrame) options_.fixedFrame = kDefaultFrame;
    if (!options_.drive) options_.drive = options_.assets.value_or("assets") + "/" + kDemoDrive;
    if (!options_.telemetry) options_.telemetry = std::string(kDemoOutput) + "/demo-telemetry.csv";
    if (!options_.screenshot) options_.screenshot = std::string(kDemoOutput) + "/demo.png";
}

int GameApp::Run() {
    PrepareDemo();
    AssetDatabase assets(options_.assets.value_or("assets")); // outlives the engine and its scenes
    Engine engine;
    AddSystems(engine);
    if (!OpenStartScene(engine)) return 1;
    if (!InstallScriptedSources(engine)) return 2;
    if (CarController* car = ScriptedDriveSetup::FirstCar()) demoStart_ = car->transform()->position();
    int status = RunFrames(engine);
    Finish(engine);
    // A run that asked for the autopilot and never had it drive has failed (the log says why).
    if (options_.autopilot) {
        Autopilot* autopilot = autopilot_.get();
        Log::Info("{0}", autopilot ? autopilot->Summary() : std::string("Autopilot: did not drive"));
        if (status == 0 && (!autopilot || !autopilot->attached())) status = 1;
    }
    return status;
}

void GameApp::AddSystems(Engine& engine) {
    engine.AddSystem(std::make_unique<InputSystem>(InputOptions{
        options_.mobile, !options_.headless, options_.assets.value_or("assets") + "/input/bindings.json"}));
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    AddRenderer(engine);
}

void GameApp::AddRenderer(Engine& engine) {
    std::unique_ptr<RenderBackend> backend;
    if (!options_.headless) {
        WindowOptions window;
        window.hidden = options_.screenshot.has_value();
        auto gl = GlBackend::Create(window); // logs one line and returns null when there is no GL
        if (gl) gl->SetDrawOnlyCaptured(window.hidden);
        gl_ = gl.get();
        backend = std::move(gl);
    }
    if (!backend) backend = std::make_unique<HeadlessBackend>();
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
}

void GameApp::PumpWindowEvents(Engine& engine) {
    if (!gl_) return;
    InputSystem* input = engine.GetSystem<InputSystem>();
    gl_->window().PollEvents([input](const SDL_Event& e) {
        if (input) input->HandleSdlEvent(e);
    });
}

bool GameApp::OpenStartScene(Engine& engine) {
    // Until the menus exist, a plain start puts the player at the wheel on the proving ground.
    if (SceneManager::Get().OpenStartScene(options_.scene.value_or(kDefaultStartScene))) return true;
    // Nothing in the build opens (reported above): the renderer's lit test scene keeps the game running.
    if (engine.activeScene().objects().empty()) TestScene::Build(engine.activeScene());
    return true;
}

bool GameApp::InstallScriptedSources(Engine& engine) {
    if (options_.input) engine.GetSystem<InputSystem>()->LoadScript(*options_.input);
    std::string error;
    if (!ScriptedDriveSetup::Install(options_.drive, options_.telemetry, error)) {
        Log::Error("{0}", error);
        return false;
    }
    return InstallAI(engine);
}

bool GameApp::InstallAI(Engine& engine) {
    std::string error;
    if (options_.aiCars && !AIRaceSetup::SetRaceCars(*options_.aiCars, options_.autopilot ? 1 : 0, error)) {
        Log::Error("{0}", error);
        return false;
    }
    // The autopilot takes the player's car on its first physics step, once the scene has bound the player.
    if (options_.autopilot)
        autopilot_ = engine.activeScene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
    if (options_.telemetryAll && !AIRaceSetup::RecordEveryCar(*options_.telemetryAll, error)) {
        Log::Error("{0}", error);
        return false;
    }
    return true;
}

int GameApp::RunFrames(Engine& engine) {
    long frames = options_.frames.value_or(options_.screenshot && !options_.seconds ? 60 : -1);
    double frame = options_.fixedFrame.value_or(kDefaultFrame);
    // Headless runs are deterministic: every frame is exactly one step long.
    bool fixed = options_.fixedFrame.has_value() || options_.headless || options_.demo;
    auto last = std::chrono::steady_clock::now();
    for (long n = 0; frames < 0 || n < frames; ++n) {
        if (options_.seconds && engine.time().time >= *options_.seconds) break;
        PumpWindowEvents(engine);
        if (gl_ && gl_->window().shouldClose()) break;
        // Only the last frame is read back for the screenshot (every frame when --seconds decides the end).
        if (gl_ && options_.screenshot)
            gl_->SetCaptureFrames(options_.seconds.has_value() || (frames >= 0 && n == frames - 1));
        double dt = frame;
        if (!fixed) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Step(static_cast<float>(dt));
    }
    // A screenshot that was asked for and not written is a failed run (no GL, unwritable path).
    // The demo goes on without a picture where no GL context can be had.
    if (options_.screenshot && !(options_.demo && !gl_)) {
        auto* render = engine.GetSystem<RenderSystem>();
        screenshotWritten_ = render && render->backend().SaveScreenshot(*options_.screenshot);
        if (!screenshotWritten_) return 1;
    }
    return 0;
}

void GameApp::Finish(Engine& engine) {
    if (!options_.demo) return;
    std::printf("demo: ran %ld frames, %.2f s of game time on \"%s\"\n", engine.time().frameCount,
                engine.time().time, engine.activeScene().name().c_str());
    if (CarController* car = ScriptedDriveSetup::FirstCar()) {
        Vector3 end = car->transform()->position();
        std::printf("demo: %s drove %.0f m on the scripted drive %s, ending at %.0f km/h in gear %d\n",
                    car->name().c_str(), Vector3::Distance(demoStart_, end), options_.drive->c_str(),
                    car->CurrentSpeed() * 3.6f, car->CurrentGear());
    }
    std::printf("demo: telemetry in %s\n", options_.telemetry->c_str());
    std::printf("demo: %s\n", screenshotWritten_ ? ("screenshot in " + *options_.screenshot).c_str()
                                                 : "no GL context here, so no screenshot");
}

} // namespace crumple
