// A level's bests in the preferences: kept only from the player's own run, only when better, and a stored
// value that cannot be a result reads as none.
#include "game/SCRIPT/LevelRecords.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "game/Scripts/UI/ResultsCard.h"
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Checks how level bests are offered, stored and read back, and how times and result texts are
// worded. The fixture opens a shared store on a file in the test temp directory, empties it and
// marks the run as the player's own; TearDown drops that mark so it does not carry over into other
// tests. Records go in through Offer and come back through Of, while the store itself is used to
// plant or look up raw values. The two formatting tests need neither store nor mark, so they run
// without the fixture.
class LevelRecordsTest : public ::testing::Test {
protected:
    // Must stay declared before store: members initialise in declaration order, and store is
    // opened on this path.
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "level-records-prefs.json";
    KeyValueStore& store = KeyValueStore::OpenShared(file);

    void SetUp() override {
        // The store lives on in a file shared by all tests of the fixture, so a best left by one
        // would spoil the next one's "first finish".
        store.DeleteAll();
        Application::SetPlayersOwnRun(true);
    }
    void TearDown() override { Application::SetPlayersOwnRun(false); }
};

TEST_F(LevelRecordsTest, TheFirstFinishIsTheBestThenOnlyBetterRunsReplaceIt) {
    struct Case {
        float seconds;
        int place;
        bool newTime, newPlace;
        float bestSeconds;
        int bestPlace;
    };
    // The cases build on each other under one key. 43.0 s in 2nd is slower than 41.5 but a better
    // place, so only the place changes; 40.0 s in 4th then lowers the time and leaves place 2. The
    // last run equals both bests, and a tie is not new.
    for (Case c : {Case{41.5f, 3, true, true, 41.5f, 3}, Case{43.0f, 2, false, true, 41.5f, 2},
                   Case{40.0f, 4, true, false, 40.0f, 2}, Case{40.0f, 2, false, false, 40.0f, 2}}) {
        SCOPED_TRACE(c.seconds);
        LevelRecords::Offered o = LevelRecords::Offer("Race2", c.seconds, c.place);
        EXPECT_TRUE(o.kept);
        EXPECT_EQ(o.newTime, c.newTime);
        EXPECT_EQ(o.newPlace, c.newPlace);
        LevelRecords::Best best = LevelRecords::Of("Race2");
        // A missing best becomes -1, which no case expects, so it fails the comparison.
        EXPECT_EQ(best.seconds.value_or(-1.0f), c.bestSeconds);
        EXPECT_EQ(best.place.value_or(-1), c.bestPlace);
    }
    EXPECT_FALSE(LevelRecords::Of("Race3").finished()) << "each level its own";
    // Place 0 stands for a run without a place: the time alone makes the level finished.
    LevelRecords::Offer("Crash1", 30.0f, 0);
    EXPECT_TRUE(LevelRecords::Of("Crash1").finished());
    EXPECT_FALSE(LevelRecords::Of("Crash1").place) << "no place outside a race";
}

TEST_F(LevelRecordsTest, ARunThatIsNotThePlayersOwnLeavesTheRecordsAsTheyAre) {
    Application::SetPlayersOwnRun(false);
    EXPECT_FALSE(LevelRecords::Offer("Ramp1", 20.0f, 0).kept);
    EXPECT_FALSE(store.HasKey(LevelRecords::TimeKey("Ramp1")));
}

TEST_F(LevelRecordsTest, StoredValuesThatCannotBeResultsReadAsNone) {
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    for (const Case& c : std::vector<Case>{
             {"negative time", [&] { store.SetFloat(LevelRecords::TimeKey("Ramp2"), -3.0f); }},
             {"zero time", [&] { store.SetFloat(LevelRecords::TimeKey("Ramp2"), 0.0f); }},
             {"a word", [&] { store.SetString(LevelRecords::TimeKey("Ramp2"), "fast"); }},
             {"place 0", [&] { store.SetInt(LevelRecords::PlaceKey("Ramp2"), 0); }},
         }) {
        SCOPED_TRACE(c.name);
        // Each pass ends by offering a real 25 s run, which has to go before the next bad value is
        // planted.
        store.DeleteAll();
        c.store();
        EXPECT_FALSE(LevelRecords::Of("Ramp2").seconds);
        EXPECT_FALSE(LevelRecords::Of("Ramp2").place);
        EXPECT_TRUE(LevelRecords::Offer("Ramp2", 25.0f, 0).newTime) << "a real run replaces it";
    }
    // The store still holds 25 s from the last pass, so NaN is refused even with a best to compare
    // against.
    EXPECT_FALSE(LevelRecords::Offer("Ramp2", std::nanf(""), 0).kept) << "no time, nothing kept";
}

TEST(LevelRecordsFormat, MinutesSecondsTenths) {
    struct Case {
        float seconds;
        std::string text;
    };
    // Rounding to tenths has to carry into the seconds: 9.96 gives 0:10.0, not 0:09.9. Minutes are
    // not padded, and a negative time shows as zero.
    for (Case c : {Case{0.0f, "0:00.0"}, Case{9.96f, "0:10.0"}, Case{41.24f, "0:41.2"},
                   Case{61.05f, "1:01.1"}, Case{600.0f, "10:00.0"}, Case{-2.0f, "0:00.0"}})
        EXPECT_EQ(LevelRecords::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(ResultsCardText, TimePlaceDamageAndTheBest) {
    struct Case {
        const char* name;
        ResultsCard::Run run;
        std::string text;
    };
    ResultsCard::Run race{41.2f, 2, 4};
    ResultsCard::Run crash{30.0f, 0, 0, 34, 23, 41};
    ResultsCard::Run raceWithBest = race;
    raceWithBest.bestSeconds = 39.8f;
    raceWithBest.bestPlace = 1;
    ResultsCard::Run newBest = crash;
    // The older best of 31.0 s is set as well, yet the expected text has only the "New best time!"
    // line: the flag takes the place of the "Best" line.
    newBest.bestSeconds = 31.0f;
    newBest.newBest = true;
    ResultsCard::Run ramp{12.3f};
    for (const Case& c : std::vector<Case>{
             {"a first race", race, "You finished 2nd of 4 in 0:41.2."},
             {"a race with a best", raceWithBest,
              "You finished 2nd of 4 in 0:41.2.\nBest 0:39.8, best place 1st."},
             {"a crash", crash, "Time 0:30.0. Knocked over 23 of 41. Damage 34%."},
             {"a crash beating the best", newBest,
              "Time 0:30.0. Knocked over 23 of 41. Damage 34%.\nNew best time!"},
             {"a ramp", ramp, "Time 0:12.3."},
         })
        EXPECT_EQ(ResultsCard::Compose(c.run), c.text) << c.name;
}

} // namespace
} // namespace crumple::test
