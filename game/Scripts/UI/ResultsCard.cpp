/*
 * Composes the message for a finished run and offers that run to the level's records, once per
 * card. The first Update collects the time, the place and, in Crash mode, damage and props into a
 * Run, which Compose turns into text from its fields alone. The offer is made even when no message
 * label is set.
 */
#include "game/Scripts/UI/ResultsCard.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/LevelCatalog.h"
#include "game/SCRIPT/LevelRecords.h"
#include "game/Scripts/GamePlay/CrashTally.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ResultsCard)

std::string ResultsCard::Compose(const Run& run) {
    std::string text = run.place > 0
                           ? fmt::format("You finished {} of {} in {}.", RacePlaces::Ordinal(run.place),
                                         run.field, LevelRecords::FormatTime(run.seconds))
                           : fmt::format("Time {}.", LevelRecords::FormatTime(run.seconds));
    if (run.props > 0) text += fmt::format(" Knocked over {} of {}.", run.knocked, run.props);
    if (run.damagePercent >= 0) text += fmt::format(" Damage {}%.", run.damagePercent);
    // A new best ends the message here, so the beaten time is not listed under it.
    if (run.newBest) return text + "\nNew best time!";
    if (!run.bestSeconds) return text;
    text += "\nBest " + LevelRecords::FormatTime(*run.bestSeconds);
    if (run.bestPlace) text += ", best place " + RacePlaces::Ordinal(*run.bestPlace);
    return text + ".";
}

void ResultsCard::Update() {
    // The flag is not cleared again, so a panel shown a second time keeps its text and offers
    // nothing more.
    if (written_) return;
    written_ = true;
    const Scene& scene = SceneManager::GetActiveScene();
    Run run;
    run.seconds = RaceStart::LevelTime();
    auto places = FindObjectsOfType<RacePlaces>();
    if (!places.empty()) {
        run.place = places.front()->playerPlace();
        // The field is the number of car controllers found in the scene.
        run.field = static_cast<int>(FindObjectsOfType<CarController>().size());
    }
    const LevelCatalog::Mode* mode = LevelCatalog::ModeOf(scene.buildIndex());
    if (mode && std::strcmp(mode->name, "Crash") == 0) {
        // Health 0.63 gives 37%. With no car found the value stays -1 and Compose leaves damage
        // out.
        if (auto car = LevelResults::PlayerCar())
            run.damagePercent = static_cast<int>(std::lround((1.0f - car->health) * 100.0f));
        if (const CrashTally* tally = CrashTally::Find()) {
            run.knocked = tally->Knocked();
            run.props = tally->props();
        }
    }
    // Read before the offer, which may replace the stored best.
    const LevelRecords::Best before = LevelRecords::Of(scene.name());
    const LevelRecords::Offered offered = LevelRecords::Offer(scene.name(), run.seconds, run.place);
    // A first time on a level has nothing to beat: newBest stays false, bestSeconds is empty, and
    // the message ends without a best line.
    run.newBest = offered.newTime && before.seconds.has_value();
    run.bestSeconds = before.seconds;
    run.bestPlace = before.place;
    if (Text* message = Message.get()) message->text = Compose(run);
}

} // namespace crumple
