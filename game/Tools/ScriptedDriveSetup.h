#pragma once
// Headless driving: installs a --drive timeline as the control source of the scene's first car and a
// --telemetry recorder on it.
#include <optional>
#include <string>

namespace crumple {

class CarController;

class ScriptedDriveSetup {
public:
    // The first car of the active scene (then of the objects kept across loads), or none.
    static CarController* FirstCar();

    // Does what the options ask on FirstCar(). On failure returns false with `error` naming the file and
    // the place (a malformed drive file, an unwritable telemetry file, a scene without a car).
    static bool Install(const std::optional<std::string>& drivePath,
                        const std::optional<std::string>& telemetryPath, std::string& error);
};

} // namespace crumple
