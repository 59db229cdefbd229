/*
 * Reads and updates a level's best time and place in the shared key-value store. Offer checks the
 * run, reads the current bests through Of and writes only what improves on them, so a rejected
 * stored value counts as no best and can be replaced.
 */
#include "game/SCRIPT/LevelRecords.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include <cmath>
#include <fmt/format.h>

namespace crumple {

LevelRecords::Best LevelRecords::Of(const std::string& level) {
    const KeyValueStore& store = KeyValueStore::Shared();
    Best best;
    if (store.HasKey(TimeKey(level))) {
        const float seconds = store.GetFloat(TimeKey(level), -1.0f);
        if (std::isfinite(seconds) && seconds > 0.0f) best.seconds = seconds;
    }
    if (store.HasKey(PlaceKey(level))) {
        const int place = store.GetInt(PlaceKey(level), 0);
        if (place > 0) best.place = place;
    }
    return best;
}

LevelRecords::Offered LevelRecords::Offer(const std::string& level, float seconds, int place) {
    Offered offered;
    if (!Application::IsPlayersOwnRun() || !std::isfinite(seconds) || seconds <= 0.0f) return offered;
    // Set before any comparison: a valid run that beats nothing still reports kept.
    offered.kept = true;
    const Best best = Of(level);
    KeyValueStore& store = KeyValueStore::Shared();
    if (!best.seconds || seconds < *best.seconds) offered.newTime = store.SetFloat(TimeKey(level), seconds);
    // Judged apart from the time, so a slower run can still improve the place; lower is better.
    if (place > 0 && (!best.place || place < *best.place))
        offered.newPlace = store.SetInt(PlaceKey(level), place);
    return offered;
}

std::string LevelRecords::FormatTime(float seconds) {
    // Rounding to whole tenths before splitting carries properly: 59.96 becomes 600 tenths and
    // prints "1:00.0", not "0:60.0".
    const int tenths = static_cast<int>(std::floor(std::max(0.0f, seconds) * 10.0f + 0.5f));
    return fmt::format("{}:{:02}.{}", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

} // namespace crumple
