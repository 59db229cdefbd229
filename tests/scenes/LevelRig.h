#pragma once
// One generated level opened headless with physics, for tests that drive its player's car.
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/RunHarness/ScriptedCarControl.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace crumple::test {

class LevelRig {
public:
    static constexpr float kFrame = 0.02f;

    // Opens `level` and runs its first frame (the game controller binds the player then). `before` is called
    // on the engine first, to add systems that watch the scene load.
    explicit LevelRig(const std::string& level, const std::function<void(Engine&)>& before = {}) {
        engine_.AddSystem(std::make_unique<PhysicsWorld>());
        if (before) before(engine_);
        opened_ = SceneManager::Get().OpenNow(level);
        if (opened_) engine_.Step(kFrame);
    }

    bool ok() const { return opened_ && player(); }
    CarController* player() const {
        GameController* game = GameController::Instance();
        return game ? game->PlayerCar1.get() : nullptr;
    }
    // The player's foot down on the throttle from now on, whatever happens.
    void HoldThrottle() {
        std::string error;
        auto script = DriveScript::Parse(R"({"timeline": [{"t": 0, "Acceleration": 1}]})", "held", error);
        ASSERT_TRUE(script) << error;
        player()->gameObject()->AddComponent<ScriptedCarControl>()->SetScript(*script);
    }
    void Step() { engine_.Step(kFrame); }
    // Steps until `seconds` since the level loaded.
    void RunUntil(double seconds) {
        while (Time::timeSinceLevelLoad() < seconds - 1e-4)
            Step();
    }
    Scene& scene() { return engine_.activeScene(); }
    Engine& engine() { return engine_; }

private:
    Engine engine_;
    AssetDatabase assets_{CRUMPLE_SOURCE_DIR "/assets"};
    bool opened_ = false;
};

} // namespace crumple::test
