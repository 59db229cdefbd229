#pragma once
// A recorded drive of the player's car, as JSON Lines: a header, then one line per fixed step.
//   {"format": "crumple-drive", "version": 1, "scene": "proving_ground", "fixedDeltaTime": 0.02,
//    "fixedFrame": 0.02, "car": "Sedan"}
//   {"step": 0, "t": 0.02, "controls": [acc, brake, horizontal, pitch, handBrake, boost],
//    "position": [x, y, z], "rotation": [x, y, z, w]}
// The controls are what the car sampled at the top of that step; the pose is the car's at that moment, so a
// ghost can be drawn from the file alone. Numbers carry enough digits to read back exactly.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "game/Scripts/GamePlay/Controls/CarControls.h"
#include <optional>
#include <string>
#include <vector>

namespace crumple {

struct DriveRecordingHeader {
    std::string scene;                // the scene to start again
    float fixedDeltaTime = 0.02f;     // s per physics step
    std::optional<double> fixedFrame; // s per frame when the run had fixed frames
    std::string car;                  // the recorded car's name
};

struct DriveRecordingStep {
    long step = 0; // fixed steps since the recording started
    double t = 0.0;
    CarControls controls;
    Vector3 position;
    Quaternion rotation;
};

class DriveRecording {
public:
    static constexpr const char* kFormat = "crumple-drive";
    static constexpr int kVersion = 1;

    DriveRecordingHeader header;
    std::vector<DriveRecordingStep> steps;

    static std::string FormatHeader(const DriveRecordingHeader& header);
    static std::string FormatStep(const DriveRecordingStep& step);
    // Reads a whole file; on failure nullopt and `error` = "FILE: line N: what is wrong".
    static std::optional<DriveRecording> Load(const std::string& path, std::string& error);
    static std::optional<DriveRecording> Parse(const std::string& text, const std::string& file,
                                               std::string& error);
};

} // namespace crumple
