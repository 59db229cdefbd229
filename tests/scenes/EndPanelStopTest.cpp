// Under an end panel the player's car lets go and stops, whatever is still pressed: it is put on course for
// the level's finish line, goal or water at speed with the throttle held, and must be at rest within 3 s of
// the outcome while game time runs on.
#include "LevelRig.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/SCRIPT/AdButtons.h"
#include "game/SCRIPT/LavaWaterTrigger.h"
#include "game/SCRIPT/PanelTrigger.h"
#include "game/Scripts/GamePlay/CarSink.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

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
    bool sinks = false;
};

TEST(EndPanelStop, TheCarBrakesToAStopUnderThePanelWithTheThrottleHeld) {
    std::vector<Case> cases = {
        {"Crash1", VolumeOf<PanelTrigger>},          // "Level complete!"
        {"Race1", VolumeOf<AdButtons>},              // the race's goal
        {"Ramp1", VolumeOf<LavaWaterTrigger>, true}, // "You fell in!"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelRig rig(c.level);
        ASSERT_TRUE(rig.ok());
        CarController* car = rig.player();
        rig.HoldThrottle();
        // On its wheels with the engine running, and the race's countdown (if any) over.
        RaceStart* start = RaceStart::Find();
        rig.RunUntil(start ? start->CountdownSeconds + 0.5f : 2.0f);
        GameController* game = GameController::Instance();

        Transform* volume = c.volume(rig.scene());
        ASSERT_TRUE(volume);
        Vector3 ahead = volume->forward();
        Vector3 from = volume->position() - ahead * kApproachDistance;
        Rigidbody* body = car->GetComponent<Rigidbody>();
        body->SetPosition({from.x, car->transform()->position().y, from.z});
        body->SetRotation(volume->rotation());
        body->SetVelocity(ahead * kApproachSpeed);

        double endedAt = -1.0;
        for (int i = 0; i < 250 && endedAt < 0.0; ++i) {
            rig.Step();
            if (game->LevelEnded()) endedAt = Time::time();
        }
        ASSERT_GE(endedAt, 0.0) << "the car never reached the volume";
        EXPECT_GT(car->CurrentSpeed(), 5.0f) << "it arrived at speed";
        while (Time::time() < endedAt + kStopWithin)
            rig.Step();
        const Vector3 v = body->velocity();
        EXPECT_LT(std::hypot(v.x, v.z), kAtRest) << "at rest on the ground";
        if (!c.sinks) EXPECT_LT(car->CurrentSpeed(), kAtRest);
        EXPECT_EQ(car->CurrentAcceleration(), 0.0f) << "the throttle is let go";
        EXPECT_TRUE(car->InHandBrake()) << "and it is parked";

        // In the water it goes under, and stays there.
        const float rested = car->transform()->position().y;
        while (Time::time() < endedAt + kStopWithin + CarSink::Depth / CarSink::SinkSpeed + 1.0)
            rig.Step();
        const float under = rested - car->transform()->position().y;
        if (c.sinks)
            EXPECT_NEAR(under, CarSink::Depth, 0.3f);
        else
            EXPECT_LT(std::fabs(under), 0.05f) << "on dry land it stays on its wheels";
    }
}

} // namespace
} // namespace crumple::test
