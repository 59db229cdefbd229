#pragma once
// Runs the game: builds the engine and its subsystems, opens the start scene and drives the frame loop.
#include "engine/core/Vector3.h"
#include "engine/platform/CommandLine.h"
#include "engine/scene/Object.h"

namespace crumple {

class Engine;
class GlBackend;
class Autopilot;

class GameApp {
public:
    explicit GameApp(CommandLine options) : options_(std::move(options)) {}
    int Run();

private:
    // Each step is filled in as the subsystems land.
    void AddSystems(Engine& engine); // physics, rendering, audio, input
    bool OpenStartScene(Engine& engine);
    // --drive, --input, --telemetry, --autopilot; false (exit status 2) when a script cannot be used.
    bool InstallScriptedSources(Engine& engine);
    // --ai-cars, --autopilot, --telemetry-all.
    bool InstallAI(Engine& engine);
    int RunFrames(Engine& engine);
    void Finish(Engine& engine); // screenshot, telemetry flush, demo summary

    void PrepareDemo(); // fills in the demo's drive, telemetry and screenshot when --demo is set
    void AddRenderer(Engine& engine);
    void PumpWindowEvents(Engine& engine);

    CommandLine options_;
    GlBackend* gl_ = nullptr; // owned by the render system; null when headless
    Vector3 demoStart_;       // where the demo car started
    bool screenshotWritten_ = false;
    Ref<Autopilot> autopilot_;
};

} // namespace crumple
