#pragma once
// `--record FILE` and `--replay FILE` on the player's car (Autopilot::PlayerCar()).
#include "game/RunHarness/DriveRecording.h"
#include <optional>
#include <string>

namespace crumple {

class DriveRecordingSetup {
public:
    // Reads a --replay file before the scene opens and fills in the scene and the fixed frame the command
    // line left open, so the same run starts again. False with `error` ("FILE: line N: ...").
    static bool PrepareReplay(const std::string& path, std::optional<std::string>& scene,
                              std::optional<double>& fixedFrame, DriveRecording& recording,
                              std::string& error);
    // Puts the replay (when given) in charge of the player's car and starts the recorder (when asked).
    static bool Install(std::optional<DriveRecording> replay, const std::optional<std::string>& recordPath,
                        std::optional<double> fixedFrame, std::string& error);
    // Ends every recording; false with `error` when one could not be written.
    static bool Close(std::string& error);
};

} // namespace crumple
