/*
 * Builds a small running game for a test and moves it forward only when told to. A test usually
 * spawns a sedan and a player, binds them with Initialize, sets keys or axes and then steps. Input
 * changes only set device state, so they have no effect on the game until the next step. The
 * engine owns the scene and its systems, and the pointers handed out are borrowed from it. The
 * preference store is process-wide, and each new world points it at a new folder.
 */
#pragma once
// A headless world for the player-side tests: real physics and input, the real assets (sedan, player
// controller templates, settings), a flat ground, and a key-value store in a temporary folder of its own so
// tests never touch the player's preferences or each other's.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/PlayerControl/CameraController.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace crumple::test {

class PlayerTestWorld {
public:
    // Fifty frames per second. Frame counts in the tests are worked out from this value.
    static constexpr float kFrame = 0.02f;
    static constexpr const char* SedanTemplate = "templates/vehicles/sedan.json";

    explicit PlayerTestWorld(bool mobile = false) : assets(CRUMPLE_SOURCE_DIR "/assets") {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter does so
        // for worlds within one process, giving names such as crumple-player-4321-0 and
        // crumple-player-4321-1.
        prefsDir = std::filesystem::temp_directory_path() /
                   ("crumple-player-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(prefsDir);
        KeyValueStore::OpenShared(prefsDir / KeyValueStore::kFileName);
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options;
        options.mobile = mobile;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        // The engine takes ownership, and the returned pointer is kept only so that tests can set
        // device state.
        input = engine.AddSystem(std::make_unique<InputSystem>(options));
        auto scene = std::make_unique<Scene>("PlayerTest");
        scene->CreateGameObject("Ground")->AddComponent<PlaneCollider>();
        engine.ReplaceActiveScene(std::move(scene));
    }
    ~PlayerTestWorld() {
        std::error_code ignored;
        // With the error code, a folder that cannot be removed is ignored instead of throwing from
        // a destructor.
        std::filesystem::remove_all(prefsDir, ignored);
    }

    Scene& scene() { return engine.activeScene(); }

    // The default height is a little above the ground, so the car drops onto its wheels during the
    // first frames. The heading is in degrees around the vertical axis.
    CarController* SpawnSedan(Vector3 position = {0.0f, 0.6f, 0.0f}, float heading = 0.0f,
                              const std::string& name = "Sedan") {
        GameObject* prefab = assets.LoadTemplate(SedanTemplate);
        if (!prefab) {
            // Marks the test as failed but lets it run on, so callers have to check for null.
            ADD_FAILURE() << "assets/" << SedanTemplate << " does not load";
            return nullptr;
        }
        GameObject* car = Instantiate(*prefab, position, Quaternion::Euler(0.0f, heading, 0.0f));
        car->name = name;
        return car->GetComponent<CarController>();
    }

    // A player controller from the computer template, unbound (its Start has not run yet).
    PlayerController* SpawnPlayer(const std::string& path = "templates/PlayerController.json") {
        GameObject* prefab = assets.LoadTemplate(path);
        if (!prefab) {
            ADD_FAILURE() << "assets/" << path << " does not load";
            return nullptr;
        }
        return Instantiate(*prefab)->GetComponent<PlayerController>();
    }

    static CarControllerInput* InputOf(PlayerController* player) {
        // The true includes inactive children, which matters because the player's parts can be
        // switched off while unbound.
        return player->GetComponentInChildren<CarControllerInput>(true);
    }
    static CameraController* CameraOf(PlayerController* player) {
        return player->GetComponentInChildren<CameraController>(true);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 1.5 s gives 75 even if the float division lands just
    // under it, where plain truncation would give 74.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    // The key stays down over any number of frames until Release.
    void Press(KeyCode key) { input->devices().SetKey(key, true); }
    void Release(KeyCode key) { input->devices().SetKey(key, false); }
    // The key is down for exactly one frame, and no frame follows the release. Checks after a Tap
    // thus see the state one frame after the press.
    void Tap(KeyCode key) {
        Press(key);
        Step();
        Release(key);
    }
    void SetAxis(const std::string& axis, float value) { input->devices().SetScriptedAxis(axis, value); }

    Engine engine;
    AssetDatabase assets;
    InputSystem* input = nullptr;
    std::filesystem::path prefsDir;
};

// A control source that is no route driver: the player's input takes its car over.
class TestDriver : public Behaviour, public ICarControl {
public:
    CarControls Controls() const override {
        CarControls c;
        // Half throttle, with all other controls left at their defaults.
        c.Acceleration = 0.5f;
        return c;
    }
};
class TestPursuitDriver : public TestDriver {
    CRUMPLE_COMPONENT(TestPursuitDriver)
};

} // namespace crumple::test
