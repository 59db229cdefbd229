#include "game/Scripts/UI/RaceHUD.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/SCRIPT/LevelRecords.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/Race/RaceStanding.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RaceHUD)

void RaceHUD::Fields(FieldSet<RaceHUD>& f) {
    f.Add("Standing", &RaceHUD::Standing);
    f.Add("PlaceText", &RaceHUD::PlaceText);
    f.Add("LapText", &RaceHUD::LapText);
    f.Add("TimeText", &RaceHUD::TimeText);
    f.Add("BestText", &RaceHUD::BestText);
    f.Add("Laps", &RaceHUD::Laps);
}

std::string RaceHUD::PlaceLabel(int place, int field) {
    return place > 0 ? fmt::format("{}/{}", place, field) : fmt::format("-/{}", field);
}

std::string RaceHUD::LapLabel(int lap, int laps) {
    return fmt::format("Lap {}/{}", lap, laps);
}

void RaceHUD::Start() {
    // The best is the one the level had when the race began; a new one shows on the results panel.
    const LevelRecords::Best best = LevelRecords::Of(SceneManager::GetActiveScene().name());
    best_ = "Best " + (best.seconds ? LevelRecords::FormatTime(*best.seconds) : std::string("-:--.-"));
}

void RaceHUD::Update() {
    const RaceStanding* standing = Standing.get();
    if (!standing) return;
    placeShown_ = PlaceLabel(standing->PlayerPlace(), standing->Field());
    if (Text* place = PlaceText.get()) place->text = placeShown_;
    const RacePlaces* places = standing->Places.get();
    const int laps = std::max(1, Laps);
    const bool over = places && places->playerPlace() > 0;
    if (Text* lap = LapText.get()) lap->text = LapLabel(over ? laps : 1, laps);
    if (Text* time = TimeText.get()) time->text = LevelRecords::FormatTime(RaceStart::LevelTime());
    if (Text* best = BestText.get()) best->text = best_;
}

} // namespace crumple
