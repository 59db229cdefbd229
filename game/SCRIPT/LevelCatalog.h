#pragma once
// The build's levels by mode: which build indices each mode's levels take and which scene lists them.
#include <array>

namespace crumple {

class LevelCatalog {
public:
    struct Mode {
        const char* name;
        int listScene;  // build index of the mode's level list
        int firstLevel; // build index of its first level
        int levelCount;
    };

    static constexpr int MapScene = 1;
    static constexpr std::array<Mode, 4> Modes = {{
        {"Crash", 2, 6, 4},
        {"Pursuit", 3, 10, 2},
        {"Race", 4, 12, 3},
        {"Ramp", 5, 15, 10},
    }};

    // The mode whose level sits at `buildIndex`, or none for the menus and anything outside the build.
    static const Mode* ModeOf(int buildIndex);
    // The level list of that mode; the map when `buildIndex` is no level.
    static int LevelListOf(int buildIndex);
};

} // namespace crumple
