#pragma once
// A timeline of the six car control values, read from a --drive file:
//   {"timeline": [{"t": 0.0, "Acceleration": 1.0}, {"t": 8.5, "Acceleration": 0.0, "BrakeReverse": 1.0}]}
// Each entry sets the values it names from time t on; unnamed values keep their last value (all start at
// 0/false). Entries are applied in time order (the file's order among equal times).
#include "game/Scripts/GamePlay/Controls/CarControls.h"
#include <optional>
#include <string>
#include <vector>

namespace crumple {

class DriveScript {
public:
    // Reads and checks a file; on failure returns nullopt and sets `error` to "FILE: PLACE: message".
    static std::optional<DriveScript> Load(const std::string& path, std::string& error);
    // Same, from text; `file` names the source in errors.
    static std::optional<DriveScript> Parse(const std::string& text, const std::string& file,
                                            std::string& error);

    // The control values in force at game time `t` (seconds since the scene started).
    CarControls At(double t) const;
    // Time of the last entry (0 for an empty timeline).
    double Duration() const { return times_.empty() ? 0.0 : times_.back(); }
    size_t size() const { return times_.size(); }

private:
    std::vector<double> times_;       // sorted
    std::vector<CarControls> states_; // the values in force from times_[i] on
};

} // namespace crumple
