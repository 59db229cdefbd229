/*
 * Turns the record and replay options into components on the player's car. PrepareReplay runs
 * before the scene opens, because the recording may name that scene; Install needs the scene's car
 * to exist, and the caller carries the loaded recording from one to the other. Close ends the
 * recorders it finds and gathers their write failures.
 */
#include "game/RunHarness/DriveRecordingSetup.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/DriveRecorder.h"
#include "game/RunHarness/ReplayCarControl.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

bool DriveRecordingSetup::PrepareReplay(const std::string& path, std::optional<std::string>& scene,
                                        std::optional<double>& fixedFrame, DriveRecording& recording,
                                        std::string& error) {
    std::optional<DriveRecording> loaded = DriveRecording::Load(path, error);
    if (!loaded) return false;
    recording = std::move(*loaded);
    // Values already given win over the recorded ones: with a fixedFrame of 0.01 given and 0.02
    // recorded, 0.01 stays.
    if (!scene) scene = recording.header.scene;
    if (!fixedFrame && recording.header.fixedFrame) fixedFrame = recording.header.fixedFrame;
    return true;
}

bool DriveRecordingSetup::Install(std::optional<DriveRecording> replay,
                                  const std::optional<std::string>& recordPath,
                                  std::optional<double> fixedFrame, std::string& error) {
    if (!replay && !recordPath) return true;
    CarController* car = Autopilot::PlayerCar();
    if (!car) {
        error = std::string(replay ? "--replay" : "--record") + ": the scene has no car";
        return false;
    }
    if (replay) {
        // The recorded steps only mean the same drive at the same step length.
        if (replay->header.fixedDeltaTime != Time::fixedDeltaTime())
            Log::Error("--replay: recorded at {0} s per step, this run steps {1} s; the drive will differ",
                       replay->header.fixedDeltaTime, Time::fixedDeltaTime());
        Log::Info("[{0}] replaying {1} steps recorded on {2}", car->name(), replay->steps.size(),
                  replay->header.car);
        // The recording is moved away here, so the messages above must read its header and step
        // count first.
        car->gameObject()->AddComponent<ReplayCarControl>()->SetRecording(std::move(*replay));
    }
    // With both options the replayed drive is itself recorded, under this run's own step length
    // and frame, not the replay's.
    if (recordPath) {
        DriveRecordingHeader header;
        header.scene = car->gameObject()->scene() ? car->gameObject()->scene()->name() : std::string();
        header.fixedDeltaTime = Time::fixedDeltaTime();
        header.fixedFrame = fixedFrame;
        auto* recorder = car->gameObject()->AddComponent<DriveRecorder>();
        if (!recorder->Open(*recordPath, *car, header, error)) return false;
    }
    return true;
}

bool DriveRecordingSetup::Close(std::string& error) {
    bool ok = true;
    // A failure does not stop the loop, so the remaining recorders are still closed; with several
    // failures, error keeps the last one's.
    for (DriveRecorder* recorder : FindObjectsOfType<DriveRecorder>(true)) {
        std::string why;
        if (recorder->Close(why)) continue;
        error = why;
        ok = false;
    }
    return ok;
}

} // namespace crumple
