#pragma once
// The --drive / --telemetry session of one game run. It installs them on the player's car of the start
// scene and again on the player's car of every scene loaded after it (a restart with F3, or the restart
// button), so a restart keeps the telemetry going: one file, rows of every run, the `restart` column counting
// the reloads before each row. The drive timeline starts over with the scene.
#include "engine/core/OutputFile.h"
#include "engine/scene/EngineSystem.h"
#include "game/RunHarness/DriveScript.h"
#include <memory>
#include <optional>
#include <string>

namespace crumple {

class ScriptedSession final : public EngineSystem {
public:
    ScriptedSession(std::optional<std::string> drivePath, std::optional<std::string> telemetryPath)
        : drivePath_(std::move(drivePath)), telemetryPath_(std::move(telemetryPath)) {}

    // On the active scene; false with `error` as ScriptedDriveSetup::Install reports it.
    bool Install(std::string& error);
    void OnSceneLoaded(Scene& scene) override;
    int restarts() const { return restarts_; }

private:
    void InstallOnPlayersCar();

    std::optional<std::string> drivePath_, telemetryPath_;
    std::optional<DriveScript> script_;
    std::shared_ptr<OutputFile> telemetry_;
    bool installed_ = false;
    int restarts_ = 0;
};

} // namespace crumple
