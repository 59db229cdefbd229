/*
 * Keeps a scripted drive and its telemetry going across scene loads. Install sets up the first
 * scene through ScriptedDriveSetup and keeps what later scenes need, the parsed script and the
 * shared output file; OnSceneLoaded then puts new components on the new scene's car.
 */
#include "game/RunHarness/ScriptedSession.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/CarTelemetry.h"
#include "game/RunHarness/ScriptedCarControl.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

bool ScriptedSession::Install(std::string& error) {
    if (!ScriptedDriveSetup::Install(drivePath_, telemetryPath_, error)) return false;
    if (drivePath_) script_ = DriveScript::Load(*drivePath_, error); // read once more for the restarts
    // Sharing ownership keeps the output file alive after the first car and its recorder are gone.
    if (CarController* car = Autopilot::PlayerCar())
        if (auto* recorder = car->GetComponent<CarTelemetry>()) telemetry_ = recorder->file();
    installed_ = true;
    return true;
}

void ScriptedSession::OnSceneLoaded(Scene&) {
    // Loads before Install has succeeded are not restarts, so the first one afterwards counts as
    // 1.
    if (!installed_ || (!script_ && !telemetry_)) return;
    ++restarts_;
    InstallOnPlayersCar();
}

void ScriptedSession::InstallOnPlayersCar() {
    CarController* car = Autopilot::PlayerCar();
    if (!car) {
        Log::Error("The scene loaded after restart {0} has no car: the drive and the telemetry wait for the "
                   "next one",
                   restarts_);
        return;
    }
    if (script_) {
        auto* control = car->gameObject()->AddComponent<ScriptedCarControl>();
        // Copied, not moved, because the next restart needs the script again.
        control->SetScript(*script_);
        car->SetCarControl(control);
    }
    if (telemetry_) {
        auto* recorder = car->gameObject()->AddComponent<CarTelemetry>();
        recorder->SetCar(car);
        recorder->ContinueIn(telemetry_, restarts_);
    }
    Log::Info("[{0}] restart {1}: the drive starts over and the telemetry goes on", car->name(), restarts_);
}

} // namespace crumple
