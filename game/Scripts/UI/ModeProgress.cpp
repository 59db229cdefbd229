/*
 * Fills a mode card's text once, at start, looking the mode up in the catalog by the build index
 * of its first level.
 */
#include "game/Scripts/UI/ModeProgress.h"
#include "engine/scene/FieldRegistry.h"
#include "game/SCRIPT/LevelCatalog.h"
#include "game/Scripts/UI/LevelTile.h"
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ModeProgress)

std::string ModeProgress::Label(int finished, int levels) {
    if (finished <= 0) return fmt::format("{} levels", levels);
    return fmt::format("{} of {} finished", finished, levels);
}

void ModeProgress::Start() {
    const LevelCatalog::Mode* mode = LevelCatalog::ModeOf(FirstLevel);
    Text* text = CountText.get();
    // An index that belongs to no mode leaves the authored text.
    if (!mode || !text) return;
    text->text = Label(LevelTile::FinishedCount(FirstLevel), mode->levelCount);
}

} // namespace crumple
