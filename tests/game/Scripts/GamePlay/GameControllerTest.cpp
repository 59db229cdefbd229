// The scene's game controller: the start sequence (cars found or spawned at the first "Respawn"), switching
// the player between cars, the time-scale steps and their label, and split screen staying off.
#include "game/Scripts/GamePlay/GameController.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <algorithm>

namespace crumple::test {
namespace {

// The object stays inactive while the component is added, so whatever configure writes into the
// public fields is in place before the controller is activated for the first time. An empty
// configure is skipped, because calling an empty std::function throws. Start-up itself needs a
// world step, which each test runs after this helper returns.
GameController* AddGameController(PlayerTestWorld& world,
                                  std::function<void(GameController&)> configure = {}) {
    GameObject* o = world.scene().CreateGameObject("GameController");
    o->SetActive(false);
    auto* game = o->AddComponent<GameController>();
    if (configure) configure(*game);
    o->SetActive(true);
    return game;
}

// Two objects carry the tag, and both end up in StartPositions in creation order, but one car is
// spawned, at the first of them. The spawns lie 70 apart in x, so the tolerance of 0.5 still tells
// which one was used. The yaw of 90 shows that the rotation is taken over along with the position.
TEST(GameController, WithoutCarsTheFirstAvailableCarIsSpawnedAtTheFirstRespawn) {
    PlayerTestWorld world;
    GameObject* spawn = world.scene().CreateGameObject("Spawn A");
    spawn->tag = "Respawn";
    spawn->transform()->SetPositionAndRotation({20.0f, 1.0f, 30.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f));
    GameObject* other = world.scene().CreateGameObject("Spawn B");
    other->tag = "Respawn";
    other->transform()->SetPosition({-50.0f, 1.0f, 0.0f});
    GameController* game = AddGameController(world);
    // The capture has to be open before the step, since the "is initialized" message checked below
    // is logged when the player is set up.
    LogCapture log;
    world.Step();

    // The size is asserted first because front() on an empty vector is undefined.
    ASSERT_EQ(game->AllCars.size(), 1u);
    CarController* car = game->AllCars.front().get();
    ASSERT_TRUE(car);
    EXPECT_EQ(game->PlayerCar1, car);
    ASSERT_EQ(game->StartPositions.size(), 2u);
    EXPECT_EQ(game->StartPositions.front(), spawn->transform());
    EXPECT_LT((car->transform()->position() - Vector3(20.0f, 1.0f, 30.0f)).magnitude(), 0.5f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 90.0f, 1.0f);

    ASSERT_TRUE(game->Player1);
    EXPECT_EQ(game->Player1->Vehicle(), car);
    std::string carName = car->gameObject()->name;
    EXPECT_EQ(game->Player1->gameObject()->name, "PlayerController_" + carName);
    EXPECT_TRUE(log.Contains("Player for " + carName + " is initialized", LogLevel::Info));
    EXPECT_TRUE(car->IsPlayerVehicle());
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep) << "the display stays on while driving";
}

// With two cars the selection goes from A to B and then back to A. Switching moves the existing
// player controller to the other car, so a pointer taken from Player1 stays valid across
// SetNextCar.
TEST(GameController, TheFirstCarFoundIsThePlayersAndNextCarWrapsAround) {
    PlayerTestWorld world;
    CarController* a = world.SpawnSedan({0.0f, 0.6f, 0.0f}, 0.0f, "A");
    CarController* b = world.SpawnSedan({10.0f, 0.6f, 0.0f}, 0.0f, "B");
    GameController* game = AddGameController(world);
    world.Step();
    ASSERT_EQ(game->AllCars.size(), 2u);
    EXPECT_EQ(game->PlayerCar1, a);
    InitializePlayer* player = game->Player1.get();
    ASSERT_TRUE(player);

    // No step runs between this copy and the comparison below, so physics cannot move the car and
    // exact equality is fair.
    Vector3 left = a->transform()->position();
    game->SetNextCar();
    EXPECT_EQ(game->PlayerCar1, b);
    EXPECT_EQ(game->Player1.get(), player) << "the same player controller is rebound";
    EXPECT_TRUE(b->IsPlayerVehicle());
    EXPECT_FALSE(a->IsPlayerVehicle());
    EXPECT_EQ(player->gameObject()->name, "PlayerController_B");
    EXPECT_EQ(a->transform()->position(), left) << "the car left behind stays where it is";

    game->SetNextCar();
    EXPECT_EQ(game->PlayerCar1, a);
}

// The authored list {empty, B} becomes {B, A}: the empty entry goes, B is not added again when the
// scene's cars are collected, and A is appended. The player gets B, the first entry of the merged
// list, although A was created first.
TEST(GameController, AuthoredCarListDropsEmptyEntriesAndListsSceneCarsOnce) {
    PlayerTestWorld world;
    CarController* a = world.SpawnSedan({0.0f, 0.6f, 0.0f}, 0.0f, "A");
    CarController* b = world.SpawnSedan({10.0f, 0.6f, 0.0f}, 0.0f, "B");
    GameController* game = AddGameController(world, [&](GameController& g) {
        g.AllCars = {Ref<CarController>(), Ref<CarController>(b)};
    });
    world.Step();
    ASSERT_EQ(game->AllCars.size(), 2u);
    EXPECT_EQ(game->AllCars[0], b) << "authored order first";
    EXPECT_EQ(game->AllCars[1], a);
    EXPECT_EQ(game->PlayerCar1, b);
}

// A was created first and would be the player's car by default, so getting B shows that a car set
// beforehand takes precedence.
TEST(GameController, AnAuthoredPlayerCarIsKept) {
    PlayerTestWorld world;
    world.SpawnSedan({0.0f, 0.6f, 0.0f}, 0.0f, "A");
    CarController* b = world.SpawnSedan({10.0f, 0.6f, 0.0f}, 0.0f, "B");
    GameController* game = AddGameController(world, [&](GameController& g) { g.PlayerCar1 = b; });
    world.Step();
    EXPECT_EQ(game->PlayerCar1, b);
    EXPECT_EQ(game->Player1->Vehicle(), b);
}

TEST(GameController, TimeScaleStepsAreClampedAndLabelled) {
    PlayerTestWorld world;
    world.SpawnSedan();
    GameObject* labelObject = world.scene().CreateGameObject("TimeScaleText");
    auto* label = labelObject->AddComponent<Text>();
    GameController* game = AddGameController(world, [&](GameController& g) { g.TimeScaleText = label; });
    world.Step();
    EXPECT_FALSE(labelObject->activeSelf()) << "hidden at the start";

    game->ChangeTimeScale(0.1f);
    EXPECT_TRUE(labelObject->activeSelf());
    EXPECT_EQ(label->text, "Time scale: 1.1");
    // The scale is 1.1 here, and twelve more steps would give 2.3, so the upper limit of 2 has to
    // hold it.
    for (int i = 0; i < 12; ++i)
        game->ChangeTimeScale(0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
    EXPECT_EQ(label->text, "Time scale: 2");
    // Ten float steps of 0.1 down from 2 need not land exactly on 1, hence the tolerance. The
    // label must still read 1 and hide.
    for (int i = 0; i < 10; ++i)
        game->ChangeTimeScale(-0.1f);
    EXPECT_NEAR(Time::timeScale(), 1.0f, 1e-5f);
    EXPECT_EQ(label->text, "Time scale: 1");
    EXPECT_FALSE(labelObject->activeSelf()) << "back at 1 the label hides";
    game->ChangeTimeScale(-0.1f);
    EXPECT_EQ(label->text, "Time scale: 0.9");
    // Twelve steps down from 0.9 would give -0.3. The lower limit of 0.1 keeps the scale above
    // zero, so stepping down cannot stop time.
    for (int i = 0; i < 12; ++i)
        game->ChangeTimeScale(-0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_EQ(label->text, "Time scale: 0.1");
}

TEST(GameController, TimeScaleLabelUsesTheShortDecimalForm) {
    struct Case {
        float scale;
        const char* text;
    };
    // Whole values print without a decimal point, and the sum of float steps must print as 1.2
    // without a tail of rounding digits.
    const Case cases[] = {{1.1f, "Time scale: 1.1"},
                          {0.9f, "Time scale: 0.9"},
                          {1.0f + 0.1f + 0.1f, "Time scale: 1.2"},
                          {2.0f, "Time scale: 2"},
                          {0.1f, "Time scale: 0.1"}};
    for (const Case& c : cases)
        EXPECT_EQ(GameController::TimeScaleLabel(c.scale), c.text);
}

// TimeScaleText is left unset, so ChangeTimeScale has to change the scale with no label to write
// to. Setting m_SplitScreen beforehand has no effect on SplitScreen(), and no second player or car
// appears.
TEST(GameController, WorksWithoutALabelAndSplitScreenStaysOff) {
    PlayerTestWorld world;
    world.SpawnSedan();
    GameController* game = AddGameController(world, [](GameController& g) { g.m_SplitScreen = true; });
    world.Step();
    game->ChangeTimeScale(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);
    EXPECT_FALSE(GameController::SplitScreen());
    EXPECT_FALSE(game->Player2);
    EXPECT_FALSE(game->PlayerCar2);
}

TEST(GameController, ASecondGameControllerRemovesItself) {
    PlayerTestWorld world;
    world.SpawnSedan();
    GameController* first = AddGameController(world);
    // Held as a Ref because this controller is destroyed during the step. The Ref then tests
    // false, where a raw pointer would dangle.
    Ref<GameController> second = AddGameController(world);
    world.Step();
    EXPECT_EQ(GameController::Instance(), first);
    EXPECT_FALSE(second);
}

} // namespace
} // namespace crumple::test
