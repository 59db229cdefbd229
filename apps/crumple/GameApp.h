#pragma once
// Runs the game: builds the engine and its subsystems, opens the start scene and drives the frame loop.
#include "engine/core/Vector3.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/FrameTimeReport.h"
#include "engine/scene/Object.h"
#include "game/RunHarness/DriveRecording.h"
#include <chrono>
#include <memory>
#include <optional>

namespace crumple {

class Engine;
class GlBackend;
class StepTimer;
class DevOverlay;
class WavWriter;
class Autopilot;

class GameApp {
public:
    explicit GameApp(CommandLine options) : options_(std::move(options)) {}
    int Run();

private:
    // Each step is filled in as the subsystems land.
    // Physics, rendering, audio, input; false when a picture was asked for and no GL context can be had.
    bool AddSystems(Engine& engine);
    bool CheckStartScene(); // false (exit status 2, the scenes listed) when --scene names no scene
    void ApplyQuality();    // --quality, else the stored "Quality" choice
    bool OpenStartScene(Engine& engine);
    // --drive, --input, --telemetry, --autopilot; false (exit status 2) when a script cannot be used.
    bool InstallScriptedSources(Engine& engine);
    // --ai-cars, --autopilot, --telemetry-all.
    bool InstallAI(Engine& engine);
    int RunFrames(Engine& engine);
    // Ends every output file; false when one of them could not be written (reported).
    bool CloseOutputs();
    bool WriteResults(Engine& engine); // --results; false when the file cannot be written
    void Finish(Engine& engine);       // screenshot, telemetry flush, demo summary

    void ClaimPlayersData() const; // whether this run is the player's own, and may write the player's data
    void PrepareDemo();            // fills in the demo's drive, telemetry and screenshot when --demo is set
    bool
    PrepareReplay(); // --replay: reads the file, takes its scene and frame; false (status 2) when unusable
    bool AddRenderer(Engine& engine);
    // The sound device, the loopback recorder (--record-audio) or the silent twin; false when a recording
    // was asked for and cannot be made.
    bool AddAudio(Engine& engine);
    void PumpWindowEvents(Engine& engine);
    // Sleeps out the rest of a frame when the application asks for a frame-rate cap.
    void CapFrameRate(std::chrono::steady_clock::time_point frameStart);

    CommandLine options_;
    GlBackend* gl_ = nullptr;          // owned by the render system; null when headless
    StepTimer* stepTimer_ = nullptr;   // owned by the engine
    DevOverlay* devOverlay_ = nullptr; // owned by the engine; null without GL
    Vector3 demoStart_;                // where the demo car started
    bool screenshotWritten_ = false;
    FrameTimeReport frameTimes_;           // --fps-report
    std::shared_ptr<WavWriter> recording_; // --record-audio; fed by the loopback back-end
    Ref<Autopilot> autopilot_;
    std::optional<DriveRecording> replay_; // --replay, read before the scene opens
};

} // namespace crumple
