// Under an end panel the player's car lets go and stops, whatever is still pressed: it is put on course for
// the level's finish line, goal or water at speed with the throttle held, and must be at rest within 3 s of
// the outcome while game time runs on.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/SCRIPT/AdButtons.h"
#include "game/SCRIPT/LavaWaterTrigger.h"
#include "game/SCRIPT/PanelTrigger.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Tools/ScriptedCarControl.h"
#include <functional>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

constexpr float kFrame = 0.02f;
constexpr float kApproachSpeed = 20.0f;    // m/s (72 km/h) as the car reaches the volume
constexpr float kApproachDistance = 25.0f; // m before the volume's middle
constexpr float kStopWithin = 3.0f;        // s after the outcome
constexpr float kAtRest = 0.1f;            // m/s

template <typename T> Transform* VolumeOf(Scene& scene) {
    std::vector<T*> found;
    scene.FindObjectsOfType(found);
    return found.empty() ? nullptr : found.front()->transform();
}

struct Case {
    const char* level;
    std::function<Transform*(Scene&)> volume;
};

TEST(EndPanelStop, TheCarBrakesToAStopUnderThePanelWithTheThrottleHeld) {
    std::vector<Case> cases = {
        {"Crash1", VolumeOf<PanelTrigger>},    // "Level complete!"
        {"Race1", VolumeOf<AdButtons>},        // the race's goal
        {"Ramp1", VolumeOf<LavaWaterTrigger>}, // "You fell in!"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Engine engine;
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        ASSERT_TRUE(SceneManager::Get().OpenNow(c.level));
        engine.Step(kFrame);
        GameController* game = GameController::Instance();
        ASSERT_TRUE(game && game->PlayerCar1);
        CarController* car = game->PlayerCar1.get();
        std::string error;
        auto throttle = DriveScript::Parse(R"({"timeline": [{"t": 0, "Acceleration": 1}]})", "held", error);
        ASSERT_TRUE(throttle) << error;
        car->gameObject()->AddComponent<ScriptedCarControl>()->SetScript(*throttle);
        for (int i = 0; i < 100; ++i)
            engine.Step(kFrame); // settled on its wheels, engine running, the countdown (if any) over

        Transform* volume = c.volume(engine.activeScene());
        ASSERT_TRUE(volume);
        Vector3 ahead = volume->forward();
        Vector3 from = volume->position() - ahead * kApproachDistance;
        Rigidbody* body = car->GetComponent<Rigidbody>();
        body->SetPosition({from.x, car->transform()->position().y, from.z});
        body->SetRotation(volume->rotation());
        body->SetVelocity(ahead * kApproachSpeed);

        double endedAt = -1.0;
        for (int i = 0; i < 250 && endedAt < 0.0; ++i) {
            engine.Step(kFrame);
            if (game->LevelEnded()) endedAt = Time::time();
        }
        ASSERT_GE(endedAt, 0.0) << "the car never reached the volume";
        EXPECT_GT(car->CurrentSpeed(), 5.0f) << "it arrived at speed";
        while (Time::time() < endedAt + kStopWithin)
            engine.Step(kFrame);
        EXPECT_LT(car->CurrentSpeed(), kAtRest);
        EXPECT_EQ(car->CurrentAcceleration(), 0.0f) << "the throttle is let go";
        EXPECT_TRUE(car->InHandBrake()) << "and it is parked";
    }
}

} // namespace
} // namespace crumple::test
