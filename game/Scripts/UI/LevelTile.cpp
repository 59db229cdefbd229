/*
 * Reads the stored records once, in Start(), and sets the tile's text, tick, badge and focus from
 * them. Build indices become scene names through SceneName(), and those names are the keys to the
 * records. The catalog's mode gives the range of levels that NextToPlay() and FinishedCount()
 * walk.
 */
#include "game/Scripts/UI/LevelTile.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Selectable.h"
#include "game/SCRIPT/LevelCatalog.h"
#include "game/SCRIPT/LevelRecords.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LevelTile)

void LevelTile::Fields(FieldSet<LevelTile>& f) {
    f.Add("BuildIndex", &LevelTile::BuildIndex);
    f.Add("BestText", &LevelTile::BestText);
    f.Add("DoneMark", &LevelTile::DoneMark);
    f.Add("NextBadge", &LevelTile::NextBadge);
}

std::string LevelTile::SceneName(int buildIndex) {
    const auto& scenes = AssetDatabase::Current().buildScenes();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return {};
    return scenes[static_cast<size_t>(buildIndex)].name;
}

int LevelTile::NextToPlay(int buildIndex) {
    const LevelCatalog::Mode* mode = LevelCatalog::ModeOf(buildIndex);
    if (!mode) return -1;
    // A mode with first level 4 and three levels is searched as 4, 5, 6, and the lowest unfinished
    // one wins.
    for (int level = mode->firstLevel; level < mode->firstLevel + mode->levelCount; ++level)
        if (!LevelRecords::Of(SceneName(level)).finished()) return level;
    return -1;
}

int LevelTile::FinishedCount(int buildIndex) {
    const LevelCatalog::Mode* mode = LevelCatalog::ModeOf(buildIndex);
    int finished = 0;
    // Without a mode the condition fails at once and the count stays 0.
    for (int level = mode ? mode->firstLevel : 0; mode && level < mode->firstLevel + mode->levelCount;
         ++level)
        finished += LevelRecords::Of(SceneName(level)).finished() ? 1 : 0;
    return finished;
}

std::string LevelTile::BestLabel(const std::string& level) {
    const LevelRecords::Best best = LevelRecords::Of(level);
    // A place is shown only along with a time; without a time the label is empty, which Start()
    // takes as not finished.
    if (!best.seconds) return {};
    std::string label = LevelRecords::FormatTime(*best.seconds);
    if (best.place) label += " \u00b7 " + RacePlaces::Ordinal(*best.place);
    return label;
}

void LevelTile::Start() {
    const std::string level = SceneName(BuildIndex);
    const std::string best = level.empty() ? std::string() : BestLabel(level);
    if (Text* text = BestText.get()) text->text = best;
    if (GameObject* done = DoneMark.get()) done->SetActive(!best.empty());
    // The check for a negative index matters because NextToPlay() returns -1 for "none", which
    // would match a tile left at -1.
    const bool next = BuildIndex >= 0 && NextToPlay(BuildIndex) == BuildIndex;
    if (GameObject* badge = NextBadge.get()) badge->SetActive(next);
    if (!next) return;
    // Focus is taken only by a button that is active and enabled.
    if (auto* button = GetComponent<Selectable>(); button && button->isActiveAndEnabled()) button->Select();
}

} // namespace crumple
