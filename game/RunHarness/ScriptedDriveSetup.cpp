/*
 * Puts the scripted driver and the telemetry recorder on the player's car, as the two options ask.
 * Either works without the other, and with neither the call succeeds without looking for a car.
 * The car is looked up before components are added, so a bad drive file or a missing car leaves
 * the scene unchanged.
 */
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/CarTelemetry.h"
#include "game/RunHarness/DriveScript.h"
#include "game/RunHarness/ScriptedCarControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

bool ScriptedDriveSetup::Install(const std::optional<std::string>& drivePath,
                                 const std::optional<std::string>& telemetryPath, std::string& error) {
    if (!drivePath && !telemetryPath) return true;
    // Read the drive file first: a malformed one is refused whatever the scene holds.
    std::optional<DriveScript> script;
    if (drivePath) {
        script = DriveScript::Load(*drivePath, error);
        if (!script) return false;
    }
    CarController* car = Autopilot::PlayerCar();
    if (!car) {
        error = std::string(drivePath ? "--drive" : "--telemetry") + ": the scene has no car to drive";
        return false;
    }
    if (script) {
        auto* control = car->gameObject()->AddComponent<ScriptedCarControl>();
        control->SetScript(std::move(*script));
        // Set here as well as in the component's Start, so the car has its new source before Start
        // has run.
        car->SetCarControl(control);
        Log::Info("[{0}] driven by {1}", car->name(), *drivePath);
    }
    if (telemetryPath) {
        auto* telemetry = car->gameObject()->AddComponent<CarTelemetry>();
        telemetry->SetCar(car);
        if (!telemetry->Open(*telemetryPath, error)) return false;
    }
    return true;
}

} // namespace crumple
