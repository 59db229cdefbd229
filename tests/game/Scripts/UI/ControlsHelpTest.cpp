// The controls help as a new player meets it: shown on its own the first time, for a while; not again on
// later starts; H shows and hides it at any time.
#include "game/Scripts/UI/ControlsHelp.h"
#include "../GamePlay/PlayerControl/PlayerTestWorld.h"
#include "engine/platform/Application.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// A player controller bound to a sedan, as a driving scene makes it.
ControlsHelp* SpawnBoundPlayer(PlayerTestWorld& world) {
    CarController* car = world.SpawnSedan();
    PlayerController* player = world.SpawnPlayer();
    if (!car || !player) return nullptr;
    world.Step();
    if (!player->Initialize(car)) return nullptr;
    return player->GetComponentInChildren<ControlsHelp>(true);
}

TEST(ControlsHelp, ShownOnTheFirstStartOnlyAndWithH) {
    PlayerTestWorld world;
    Application::SetPlayersOwnRun(true);
    ASSERT_EQ(KeyValueStore::Shared().GetInt(ControlsHelp::kSeenKey, 0), 0) << "a fresh player";
    ControlsHelp* help = SpawnBoundPlayer(world);
    ASSERT_TRUE(help) << "the computer player template carries the help";
    world.Step();
    EXPECT_TRUE(help->isShown()) << "first start: the controls are on screen";
    EXPECT_EQ(KeyValueStore::Shared().GetInt(ControlsHelp::kSeenKey, 0), 1) << "and that is remembered";
    world.StepSeconds(help->ShowSeconds - 1.0f);
    EXPECT_TRUE(help->isShown()) << "for a few seconds";
    world.StepSeconds(2.0f);
    EXPECT_FALSE(help->isShown()) << "then it goes";

    world.Tap(KeyCode::H);
    world.Step();
    EXPECT_TRUE(help->isShown()) << "H shows it again";
    world.Tap(KeyCode::H);
    world.Step();
    EXPECT_FALSE(help->isShown()) << "and H hides it";

    ControlsHelp* later = SpawnBoundPlayer(world); // a later start, same preferences
    ASSERT_TRUE(later);
    world.Step();
    EXPECT_FALSE(later->isShown()) << "not shown by itself once seen";
    Application::SetPlayersOwnRun(false);
}

TEST(ControlsHelp, AScriptedRunShowsItWithoutMarkingItSeen) {
    PlayerTestWorld world;
    ASSERT_FALSE(Application::IsPlayersOwnRun());
    ControlsHelp* help = SpawnBoundPlayer(world);
    ASSERT_TRUE(help);
    world.Step();
    EXPECT_TRUE(help->isShown());
    EXPECT_FALSE(KeyValueStore::Shared().HasKey(ControlsHelp::kSeenKey));
}

} // namespace
} // namespace crumple::test
