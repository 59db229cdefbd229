#pragma once
// The player's bests per level, kept in the preferences under the level's scene name: the best time
// ("BestTime_Race1", seconds of the run from "go" to the line) and, in races, the best place
// ("BestPlace_Race1", 1 = won). A level with a best time has been finished. Only the player's own run
// (Application::IsPlayersOwnRun) may set them; a stored value that cannot be a result (not a number, not
// above zero) reads as none.
#include <optional>
#include <string>

namespace crumple {

class LevelRecords {
public:
    struct Best {
        std::optional<float> seconds;
        std::optional<int> place;
        bool finished() const { return seconds.has_value(); }
    };
    struct Offered {
        bool kept = false; // the run was the player's own and stored what it bettered
        bool newTime = false;
        bool newPlace = false;
    };

    static Best Of(const std::string& level);
    // A finished run: keeps whichever of its time and place beats the stored ones. `place` 0 = no race.
    static Offered Offer(const std::string& level, float seconds, int place);

    static std::string TimeKey(const std::string& level) { return "BestTime_" + level; }
    static std::string PlaceKey(const std::string& level) { return "BestPlace_" + level; }
    // "0:41.2": minutes, seconds and tenths.
    static std::string FormatTime(float seconds);
};

} // namespace crumple
