/*
 * Finds the mode owning a build index by testing each range with its end excluded: 11 lies in
 * Pursuit's 10 to 11, so its list is scene 3.
 */
#include "game/SCRIPT/LevelCatalog.h"

namespace crumple {

const LevelCatalog::Mode* LevelCatalog::ModeOf(int buildIndex) {
    for (const Mode& mode : Modes)
        if (buildIndex >= mode.firstLevel && buildIndex < mode.firstLevel + mode.levelCount) return &mode;
    return nullptr;
}

int LevelCatalog::LevelListOf(int buildIndex) {
    const Mode* mode = ModeOf(buildIndex);
    return mode ? mode->listScene : MapScene;
}

} // namespace crumple
