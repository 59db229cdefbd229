#pragma once
// Headless driving: installs a --drive timeline as the control source of the player's car and a
// --telemetry recorder on it (the car Autopilot::PlayerCar() names, never merely the scene's first).
#include <optional>
#include <string>

namespace crumple {

class CarController;

class ScriptedDriveSetup {
public:
    // Does what the options ask on the player's car. On failure returns false with `error` naming the file
    // and the place (a malformed drive file, an unwritable telemetry file, a scene without a car).
    static bool Install(const std::optional<std::string>& drivePath,
                        const std::optional<std::string>& telemetryPath, std::string& error);
};

} // namespace crumple
