// The proving ground as a player meets it: the scene's game controller binds the player to the sedan, and a
// scripted keyboard drives it, changes the view and resets it — the same script the game executable plays
// with --input.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/PlayerControl/CameraController.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crumple::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Plays the fixture's key script for 12 seconds of engine time, then checks what it left behind:
// distance driven, one reset, one change of view and the saved camera choice.
TEST(PlayerAtTheWheel, DrivesTheSedanOnTheProvingGroundFromScriptedKeys) {
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("crumple-wheel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(prefs);
    // A directory of its own keeps the camera choice saved by other runs from changing the view
    // this test starts with.
    KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
    {
        // The inner block destroys the engine and the assets before the preferences directory is
        // removed at the end.
        Engine engine;
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        auto* input = engine.AddSystem(std::make_unique<InputSystem>(options));
        ASSERT_TRUE(SceneManager::Get().OpenNow("proving_ground"));
        ASSERT_TRUE(input->LoadScript(CRUMPLE_SOURCE_DIR "/tests/fixtures/input/player_drive.json"));
        engine.Step(kFrame);

        GameController* game = GameController::Instance();
        ASSERT_TRUE(game) << "the proving ground has its game controller";
        CarController* car = game->PlayerCar1.get();
        ASSERT_TRUE(car);
        ASSERT_TRUE(game->Player1);
        // The cast gives null if the first player is some other kind of controller, which the next
        // assertion catches.
        auto* player = dynamic_cast<PlayerController*>(game->Player1.get());
        ASSERT_TRUE(player);
        EXPECT_EQ(player->gameObject()->name, "PlayerController_" + car->gameObject()->name);
        auto* carInput = player->GetComponentInChildren<CarControllerInput>();
        // The upcast brings both sides to the same interface pointer, so this compares identity:
        // the car must hold this very component, not just one of the same type.
        EXPECT_EQ(car->CarControl(), static_cast<ICarControl*>(carInput))
            << "the player's input drives the car";
        auto* camera = player->GetComponentInChildren<CameraController>();
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->ActivePresetIndex(), 0);

        int resets = 0;
        // Subscribed before the drive begins, so a reset at any point of the script is counted.
        car->AfterResetVehicleAction.Add([&] { ++resets; });
        Vector3 start = car->transform()->position();
        float farthest = 0.0f, peakSpeed = 0.0f;
        while (engine.time().time < 12.0) {
            engine.Step(kFrame);
            // The largest distance is kept rather than the last one, because the reset during the
            // run may put the car somewhere else.
            farthest = std::max(farthest, (car->transform()->position() - start).magnitude());
            peakSpeed = std::max(peakSpeed, car->CurrentSpeed());
        }
        std::printf("[ measured ] %.1f m in 12 s, peak %.1f m/s\n", farthest, peakSpeed);
        EXPECT_GT(farthest, 100.0f);
        EXPECT_EQ(resets, 1);
        // The view was preset 0 before the drive, so 1 shows that the script's key moved it on.
        EXPECT_EQ(camera->ActivePresetIndex(), 1);
        // The default of -1 tells a choice that was never saved apart from a saved 0.
        EXPECT_EQ(KeyValueStore::Shared().GetInt("CameraIndex0", -1), 1);
        // The rig follows the car.
        EXPECT_LT((camera->transform()->position() - car->transform()->position()).magnitude(), 5.0f);
    }
    std::error_code ignored;
    std::filesystem::remove_all(prefs, ignored);
}

// Drives away, slows time down and restarts with F3. The test then needs a new controller, a car
// back at its start and still the player's, and an unchanged time scale.
TEST(PlayerAtTheWheel, RestartingRebuildsTheSceneAndKeepsTheTimeScale) {
    Engine engine;
    AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    InputOptions options;
    options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
    auto* input = engine.AddSystem(std::make_unique<InputSystem>(options));
    ASSERT_TRUE(SceneManager::Get().OpenNow("proving_ground"));
    // The key is down for one step and up for the next, so repeated taps arrive as separate
    // presses. Each tap therefore advances the game by two steps.
    auto tap = [&](KeyCode key) {
        input->devices().SetKey(key, true);
        engine.Step(kFrame);
        input->devices().SetKey(key, false);
        engine.Step(kFrame);
    };
    engine.Step(kFrame);
    // Kept as a Ref because it turns false once the object is destroyed, which the check after the
    // restart relies on; a raw pointer could not be tested then.
    Ref<GameController> before = GameController::Instance();
    ASSERT_TRUE(before && before->PlayerCar1);
    Vector3 start = before->PlayerCar1->transform()->position();
    input->devices().SetKey(KeyCode::W, true);
    for (int i = 0; i < 180; ++i)
        engine.Step(kFrame);
    input->devices().SetKey(KeyCode::W, false);
    // Without a real move away from the start, the later check that the car is back there would
    // pass even if nothing had restarted.
    ASSERT_GT((before->PlayerCar1->transform()->position() - start).magnitude(), 5.0f);
    for (int i = 0; i < 5; ++i)
        tap(KeyCode::Minus);
    // The scale must differ from the normal 1 before the restart, or the last check could not tell
    // a kept value from one set back.
    ASSERT_NEAR(Time::timeScale(), 0.5f, 1e-5f);

    tap(KeyCode::F3);
    engine.Step(kFrame);
    EXPECT_FALSE(before) << "the old scene is gone";
    // Looked up again, since the controller from before the restart no longer exists.
    GameController* after = GameController::Instance();
    ASSERT_TRUE(after && after->PlayerCar1);
    // Half a metre leaves room for the car to settle during the steps since the rebuild, yet is
    // far below the 5 m it had driven.
    EXPECT_LT((after->PlayerCar1->transform()->position() - start).magnitude(), 0.5f)
        << "the car is back at its start";
    EXPECT_TRUE(after->PlayerCar1->IsPlayerVehicle());
    EXPECT_NEAR(Time::timeScale(), 0.5f, 1e-5f) << "the time scale survives a restart";
}

} // namespace
} // namespace crumple::test
