#include "apps/crumple/GameApp.h"
#include "apps/crumple/DevOverlay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/platform/FrameTimeReport.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/UserBindings.h"
#include "engine/platform/VolumeSettings.h"
#include "engine/render/GlBackend.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/StepTimer.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UISystem.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/CarTelemetry.h"
#include "game/RunHarness/DriveRecordingSetup.h"
#include "game/RunHarness/LevelResults.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/RunHarness/ScriptedSession.h"
#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/TestScenes/AIRaceSetup.h"
#include "game/TestScenes/TestScene.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <tuple>

namespace crumple {
namespace {
constexpr double kDefaultFrame = 1.0 / 60.0;
// A plain start opens the first scene of the build (the title screen); the demo drives on the proving ground.
constexpr const char* kDefaultStartScene = "0";
constexpr const char* kDemoScene = "proving_ground";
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
    if (!options_.scene) options_.scene = kDemoScene;
}

void GameApp::ClaimPlayersData() const {
    // Only the player at the wheel of a window plays a run of their own; every other run may read the
    // player's data but leaves it as it was, unless it was pointed at a data folder of its own.
    const bool own = !options_.headless && !options_.demo && !options_.drive && !options_.input &&
                     !options_.replay && !options_.autopilot && !options_.screenshot;
    Application::SetPlayersOwnRun(own);
    KeyValueStore& store =
        KeyValueStore::OpenShared(KeyValueStore::DefaultPath(), own || KeyValueStore::DirectoryChosen());
    if (!store.writable()) return;
    // Saves of bindings and best runs killed half-way leave their temporary files; the saved ones are whole.
    const std::filesystem::path data = KeyValueStore::DefaultDirectory();
    OutputFile::ClearStaleTemporaries(data.string());
    OutputFile::ClearStaleTemporaries((data / RaceGhost::kFolder).string());
}

int GameApp::Run() {
    ClaimPlayersData();
    PrepareDemo();
    if (!PrepareReplay()) return 2;
    AssetDatabase assets(options_.assets.value_or("assets")); // outlives the engine and its scenes
    Engine engine;
    if (!CheckStartScene()) return 2;
    ApplyQuality();
    if (!AddSystems(engine)) return 1;
    if (!AddAudio(engine)) return 2;
    if (!OpenStartScene(engine)) return 1;
    if (!InstallScriptedSources(engine)) return 2;
    if (CarController* car = Autopilot::PlayerCar()) demoStart_ = car->transform()->position();
    int status = RunFrames(engine);
    if (!CloseOutputs()) status = status ? status : 1;
    if (recording_) recording_->Close();
    if (!WriteResults(engine)) status = status ? status : 1;
    Finish(engine);
    // A run that asked for the autopilot and never had it drive has failed (the log says why).
    if (options_.autopilot) {
        Autopilot* autopilot = autopilot_.get();
        Log::Info("{0}", autopilot ? autopilot->Summary() : std::string("Autopilot: did not drive"));
        if (status == 0 && (!autopilot || !autopilot->attached())) status = 1;
    }
    return status;
}

bool GameApp::CheckStartScene() {
    if (!options_.scene || SceneManager::Get().Exists(*options_.scene)) return true;
    std::string names;
    for (const std::string& n : SceneManager::Get().SceneNames())
        names += "\n  " + n;
    std::fprintf(stderr, "crumple: no scene '%s'; the scenes are (by index or name):%s\n",
                 options_.scene->c_str(), names.c_str());
    return false;
}

void GameApp::ApplyQuality() {
    // The command line wins for this run only; otherwise the level the player chose last time.
    int stored = KeyValueStore::Shared().GetInt("Quality", QualitySettings::kDefaultLevel);
    QualitySettings::SetQualityLevel(options_.quality.value_or(stored));
}

bool GameApp::AddSystems(Engine& engine) {
    stepTimer_ = engine.AddSystem(std::make_unique<StepTimer>()); // first: it times the phases after it
    auto* input = engine.AddSystem(std::make_unique<InputSystem>(InputOptions{
        options_.mobile, !options_.headless, options_.assets.value_or("assets") + "/input/bindings.json"}));
    UserBindings::ApplySaved(*input);               // the player's remapped keys over the file's
    engine.AddSystem(std::make_unique<UISystem>()); // after input: its events read this frame's pointers
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.AddSystem(std::make_unique<LocalAdvertisingService>());
    if (options_.results) engine.AddSystem(std::make_unique<LevelResults>());
    return AddRenderer(engine);
}

bool GameApp::WriteResults(Engine& engine) {
    auto* results = engine.GetSystem<LevelResults>();
    if (!results) return true;
    std::string error;
    if (results->Write(*options_.results, error)) return true;
    Log::Error("{0}", error);
    return false;
}

bool GameApp::AddRenderer(Engine& engine) {
    std::unique_ptr<RenderBackend> backend;
    // A headless run that asks for a picture still gets one: drawn offscreen into a hidden window's context.
    bool wantGl = !options_.headless || options_.screenshot.has_value();
    if (wantGl) {
        WindowOptions window;
        window.hidden = options_.screenshot.has_value() || options_.headless;
        window.vsync = !options_.fpsReport;
        window.msaaSamples = 0; // the renderer multisamples into its own target, as the quality level says
        if (options_.window) std::tie(window.width, window.height) = *options_.window;
        auto gl = GlBackend::Create(window); // logs one line and returns null when there is no GL
        if (gl) gl->SetDrawOnlyCaptured(window.hidden && !options_.fpsReport);
        gl_ = gl.get();
        if (gl_) Application::AttachWindow(&gl_->window(), !window.hidden && !options_.window);
        if (gl_) devOverlay_ = engine.AddSystem(std::make_unique<DevOverlay>(*gl_, stepTimer_));
        backend = std::move(gl);
    }
    if (!backend && options_.headless && options_.screenshot) {
        std::fprintf(
            stderr,
            "crumple: --screenshot needs a GL context and none could be had here; without a display run "
            "it with SDL_VIDEODRIVER=offscreen (Mesa's EGL) or under xvfb-run\n");
        return false;
    }
    if (!backend && options_.window)
        backend = std::make_unique<HeadlessBackend>(options_.window->first, options_.window->second);
    if (!backend) backend = std::make_unique<HeadlessBackend>();
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(backend)));
    return true;
}

bool GameApp::AddAudio(Engine& engine) {
    std::unique_ptr<AudioBackend> backend;
    std::string error;
    if (options_.recordAudio) {
        auto writer = std::make_shared<WavWriter>(*options_.recordAudio, OpenAlBackend::kLoopbackRate,
                                                  OpenAlBackend::kLoopbackChannels, error);
        if (writer->ok()) {
            recording_ = writer;
            backend = OpenAlBackend::OpenLoopback(
                [writer](const float* frames, long count) { writer->Write(frames, count); }, error);
        }
        if (!backend) {
            Log::Error("--record-audio: {0}", error);
            return false;
        }
    } else if (!options_.headless) {
        auto device = OpenAlBackend::OpenDevice(error);
        if (device)
            Log::Info("Audio: playing through \"{0}\"", device->deviceName());
        else
            Log::Info("Audio: {0}; the game runs silent", error);
        backend = std::move(device);
    }
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    auto* audio = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    audio->SetLevelsSource([] { return VolumeSettings::Read(KeyValueStore::Shared()); });
    return true;
}

void GameApp::PumpWindowEvents(Engine& engine) {
    if (!gl_) return;
    InputSystem* input = engine.GetSystem<InputSystem>();
    gl_->window().PollEvents([this, input](const SDL_Event& e) {
        Application::HandleSdlEvent(e);
        if (devOverlay_ && devOverlay_->HandleEvent(e)) return; // typing into the overlay drives nothing
        if (input) input->HandleSdlEvent(e);
    });
}

bool GameApp::OpenStartScene(Engine& engine) {
    const std::string scene = options_.scene.value_or(kDefaultStartScene);
    if (SceneManager::Get().OpenStartScene(scene)) return true;
    // A scene that was asked for (also by a replay or the demo) and did not load ends the run as failed.
    if (options_.scene) {
        Log::Error("The scene \"{0}\" that was asked for could not be loaded (reported above); the run ends",
                   scene);
        return false;
    }
    // The title screen does not open (reported above): the renderer's lit test scene keeps the game running.
    if (engine.activeScene().objects().empty()) TestScene::Build(engine.activeScene());
    return true;
}

bool GameApp::InstallScriptedSources(Engine& engine) {
    if (options_.input && !engine.GetSystem<InputSystem>()->LoadScript(*options_.input)) return false;
    std::string error;
    // The session re-installs the drive and continues the telemetry in every scene loaded later (F3).
    auto* session = engine.AddSystem(std::make_unique<ScriptedSession>(options_.drive, options_.telemetry));
    if (!session->Install(error)) {
        Log::Error("{0}", error);
        return false;
    }
    bool fixed = options_.fixedFrame.has_value() || options_.headless || options_.demo;
    std::optional<double> frame =
        fixed ? std::optional<double>(options_.fixedFrame.value_or(kDefaultFrame)) : std::nullopt;
    if (!DriveRecordingSetup::Install(std::move(replay_), options_.record, frame, error)) {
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
    const auto start = last;
    auto frameEnd = last;
    for (long n = 0; frames < 0 || n < frames; ++n) {
        if (options_.seconds && engine.time().time >= *options_.seconds) break;
        PumpWindowEvents(engine);
        if (gl_ && gl_->window().shouldClose()) break;
        // Only the last frame is drawn and read back for the screenshot. When --seconds decides the end, with
        // fixed frames the last ones can be told in advance (a step of slack for the time scale); otherwise
        // every frame is kept.
        if (gl_ && options_.screenshot) {
            bool last = frames >= 0 && n == frames - 1;
            if (options_.seconds) {
                double ahead = 2.0 * frame * std::max(1.0, static_cast<double>(engine.time().timeScale));
                last = last || !fixed || engine.time().time + ahead >= *options_.seconds;
            }
            gl_->SetCaptureFrames(last);
        }
        double dt = frame;
        if (!fixed) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            if (!options_.fpsReport) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Step(static_cast<float>(dt));
        if (options_.untilOutcome) {
            auto* results = engine.GetSystem<LevelResults>();
            if (results && results->decided()) break;
        }
        if (!fixed) CapFrameRate(frameEnd);
        if (gl_ && options_.fpsReport) gl_->WaitForGpu();
        auto now = std::chrono::steady_clock::now();
        // Kept only when asked for: every frame's time held for hours was the game's slow growth.
        if (options_.fpsReport)
            frameTimes_.Add(std::chrono::duration<double>(now - frameEnd).count(),
                            std::chrono::duration<double>(now - start).count());
        frameEnd = now;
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

void GameApp::CapFrameRate(std::chrono::steady_clock::time_point frameStart) {
    int fps = Application::targetFrameRate();
    if (fps <= 0 || options_.fpsReport) return;
    auto until = frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(until);
}

bool GameApp::PrepareReplay() {
    if (!options_.replay) return true;
    DriveRecording recording;
    std::string error;
    if (!DriveRecordingSetup::PrepareReplay(*options_.replay, options_.scene, options_.fixedFrame, recording,
                                            error)) {
        Log::Error("{0}", error);
        return false;
    }
    replay_ = std::move(recording);
    return true;
}

bool GameApp::CloseOutputs() {
    std::string recordError;
    bool written = DriveRecordingSetup::Close(recordError);
    if (!written) Log::Error("{0}", recordError);
    for (CarTelemetry* telemetry : FindObjectsOfType<CarTelemetry>(true)) {
        std::string error;
        if (telemetry->Close(error)) continue;
        Log::Error("{0}", error);
        written = false;
    }
    return written;
}

void GameApp::Finish(Engine& engine) {
    if (options_.fpsReport) {
        std::printf("%s\n", frameTimes_.Line().c_str());
        if (gl_) {
            const GlBackend::Stats& s = gl_->lastStats();
            std::printf(
                "last frame: %d draw calls, %d triangles, %d objects in instanced runs, %d left out by "
                "distance, quality %s\n",
                s.drawCalls, s.triangles, s.instancedDraws, s.culledByDistance,
                QualitySettings::current().name.c_str());
        }
    }
    if (!options_.demo) return;
    std::printf("demo: ran %ld frames, %.2f s of game time on \"%s\"\n", engine.time().frameCount,
                engine.time().time, engine.activeScene().name().c_str());
    if (CarController* car = Autopilot::PlayerCar()) {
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
