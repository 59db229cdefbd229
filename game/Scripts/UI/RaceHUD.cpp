/*
 * Keeps four race labels current. Start settles what holds for the whole race: the RaceStart, the
 * side of the screen and the level's stored best. Update then takes the place from the standing,
 * and the lap count and crossings from that standing's RacePlaces, with the player's car found
 * through Autopilot. Without a standing no label is touched; a missing label skips only its own
 * text.
 */
#include "game/Scripts/UI/RaceHUD.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/RunHarness/Autopilot.h"
#include "game/SCRIPT/LevelRecords.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/Race/RaceStanding.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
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
}

std::string RaceHUD::PlaceLabel(int place, int field) {
    return place > 0 ? fmt::format("{}/{}", place, field) : fmt::format("-/{}", field);
}

std::string RaceHUD::LapLabel(int lap, int laps) {
    return fmt::format("Lap {}/{}", lap, laps);
}

// Each crossing ends one lap and starts the next, so the times must be in ascending order. With
// start 3 and crossings 45, 85 and 130 the laps are 42, 40 and 45, and the result is 40.
std::optional<float> RaceHUD::BestLap(double start, const std::vector<double>& crossings) {
    std::optional<float> best;
    double from = start;
    for (double at : crossings) {
        const float lap = static_cast<float>(at - from);
        if (!best || lap < *best) best = lap;
        from = at;
    }
    return best;
}

// On a phone the dashboard sits top right: the standing moves to the left edge, below the button drawer.
void RaceHUD::MirrorToTheLeft(Text& text) {
    RectTransform* rt = text.GetComponent<RectTransform>();
    // Only labels anchored to the right edge move, so a second call would not send one back.
    if (!rt || rt->anchorMin.x != 1.0f) return;
    rt->anchorMin.x = rt->anchorMax.x = 0.0f;
    rt->pivot.x = 1.0f - rt->pivot.x;
    // Pivot and offset flip together to keep the margin: pivot 1 with x -20 becomes pivot 0 with x
    // 20.
    rt->anchoredPosition.x = -rt->anchoredPosition.x;
    if (text.alignment == TextAnchor::MiddleRight) text.alignment = TextAnchor::MiddleLeft;
}

void RaceHUD::Start() {
    start_ = RaceStart::Find();
    if (GameSettings::IsMobilePlatform())
        for (const Ref<Text>& text : {PlaceText, LapText, TimeText, BestText})
            if (text) MirrorToTheLeft(*text);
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
    const CarController* player = Autopilot::PlayerCar();
    // No RacePlaces, or a lap count below 1, is treated as a race of one lap.
    const int laps = places ? std::max(1, places->Laps) : 1;
    const int done = places && player ? places->LapsDone(*player) : 0;
    // After the last crossing of three laps done is 3, and the cap keeps the label at "Lap 3/3"
    // instead of 4/3.
    if (Text* lap = LapText.get()) lap->text = LapLabel(std::min(done + 1, laps), laps);
    if (Text* time = TimeText.get())
        time->text = LevelRecords::FormatTime(RaceStart::LevelTime(start_.get()));
    Text* best = BestText.get();
    if (!best) return;
    // This return also covers a null places, since laps is then 1; the use of places further down
    // depends on it.
    if (laps == 1) {
        best->text = best_;
        return;
    }
    const RaceStart* start = start_.get();
    // Crossings count from the level's load, so the first lap must not include the countdown.
    const double go = start ? start->CountdownSeconds : 0.0f;
    const auto lap = BestLap(go, places->playerCrossings());
    best->text = "Best lap " + (lap ? LevelRecords::FormatTime(*lap) : std::string("-:--.-"));
}

} // namespace crumple
