// The level lists as authored, over the player's stored bests: finished levels show their best and a tick,
// the first level not finished is marked as the next to play.
#include "game/Scripts/UI/LevelTile.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/SCRIPT/LevelRecords.h"
#include "game/Scripts/UI/ModeProgress.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace crumple::test {
namespace {

// What one tile is expected to show: its best result as text, empty if there is none, and whether
// its tick and its next badge are active. Each case writes records to the store, opens a level
// list in a new engine, steps it once and compares the tiles by build index. The mode cards are
// tested the same way on the map scene, through their count texts.
struct Tile {
    std::string best;
    bool done, next;
};

struct Case {
    std::string list;
    std::map<std::string, std::pair<float, int>> records; // level: seconds, place (0: none)
    std::map<int, Tile> tiles;                            // by build index
};

TEST(LevelTiles, FinishedLevelsShowTheirBestAndTheNextIsMarked) {
    // With no records the first level is next. In the second case Crash3 has no result, so index 8
    // is next even though index 9 after it is finished. With all three races finished, none of
    // them is marked.
    std::vector<Case> cases = {
        {"CrashLevels", {}, {{6, {"", false, true}}, {7, {"", false, false}}}},
        {"CrashLevels",
         {{"Crash1", {30.0f, 0}}, {"Crash2", {61.04f, 0}}, {"Crash4", {45.0f, 0}}},
         {{6, {"0:30.0", true, false}},
          {7, {"1:01.0", true, false}},
          {8, {"", false, true}},
          {9, {"0:45.0", true, false}}}},
        {"RaceLevels",
         {{"Race1", {12.9f, 2}}, {"Race2", {40.0f, 1}}, {"Race3", {41.0f, 3}}},
         {{12, {"0:12.9 \u00b7 2nd", true, false}},
          {13, {"0:40.0 \u00b7 1st", true, false}},
          {14, {"0:41.0 \u00b7 3rd", true, false}}}},
    };
    // Nothing is handed to the tiles directly; results reach them through this shared store, kept
    // in the test's temporary directory.
    KeyValueStore& store =
        KeyValueStore::OpenShared(std::filesystem::path(::testing::TempDir()) / "level-tiles-prefs.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list + " with " + std::to_string(c.records.size()) + " finished");
        // Clears what the previous case, or an earlier run using the same file, left behind.
        store.DeleteAll();
        for (const auto& [level, record] : c.records) {
            store.SetFloat(LevelRecords::TimeKey(level), record.first);
            // Place 0 writes no key, so the tile shows the time alone, as for the crash levels.
            if (record.second > 0) store.SetInt(LevelRecords::PlaceKey(level), record.second);
        }
        Engine engine;
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        ASSERT_TRUE(SceneManager::Get().OpenNow(c.list));
        engine.Step(0.02f);
        std::vector<LevelTile*> tiles;
        engine.activeScene().FindObjectsOfType(tiles);
        ASSERT_FALSE(tiles.empty());
        for (LevelTile* tile : tiles) {
            auto expected = c.tiles.find(tile->BuildIndex);
            // A case lists only the levels it is about; other tiles in the scene are passed over.
            if (expected == c.tiles.end()) continue;
            SCOPED_TRACE("build index " + std::to_string(tile->BuildIndex));
            ASSERT_TRUE(tile->BestText && tile->DoneMark && tile->NextBadge);
            EXPECT_EQ(tile->BestText->text, expected->second.best);
            EXPECT_EQ(tile->DoneMark->activeSelf(), expected->second.done);
            EXPECT_EQ(tile->NextBadge->activeSelf(), expected->second.next);
        }
    }
    store.DeleteAll();
}

TEST(ModeCards, TheMapTellsHowManyLevelsOfEachModeAreFinished) {
    KeyValueStore& store =
        KeyValueStore::OpenShared(std::filesystem::path(::testing::TempDir()) / "mode-cards-prefs.json");
    store.DeleteAll();
    for (const char* level : {"Race1", "Ramp1", "Ramp2"})
        store.SetFloat(LevelRecords::TimeKey(level), 20.0f);
    store.SetFloat(LevelRecords::TimeKey("Crash1"), -1.0f); // not a result: not finished
    Engine engine;
    AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
    ASSERT_TRUE(SceneManager::Get().OpenNow("Map"));
    engine.Step(0.02f);
    std::map<int, std::string> shown;
    std::vector<ModeProgress*> cards;
    engine.activeScene().FindObjectsOfType(cards);
    for (ModeProgress* card : cards)
        if (card->CountText) shown[card->FirstLevel] = card->CountText->text;
    // The whole map is compared, so an additional card with a count text fails too. A mode with
    // nothing finished shows its plain number of levels, which is why the negative Crash1 time
    // leaves "4 levels" rather than "1 of 4 finished".
    EXPECT_EQ(shown,
              (std::map<int, std::string>{
                  {6, "4 levels"}, {10, "2 levels"}, {12, "1 of 3 finished"}, {15, "2 of 10 finished"}}));
    store.DeleteAll();
}

} // namespace
} // namespace crumple::test
