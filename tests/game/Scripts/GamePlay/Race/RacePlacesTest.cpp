// The goal's lap count on a real car: one crossing however many of the car's colliders report it, none
// when backing over the line, and the race is finished on its last lap.
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(RacePlacesLaps, ForwardCrossingsCountOnceEachAndTheLastLapFinishes) {
    RacePlaces* places = nullptr;
    CarRigOptions options;
    options.configure = [&](CarController& car) {
        places = car.gameObject()->scene()->CreateGameObject("Goal")->AddComponent<RacePlaces>();
        places->Laps = 2;
    };
    CarRig rig(options);
    rig.Step();
    std::vector<Collider*> colliders = rig.car->GetComponentsInChildren<Collider>();
    ASSERT_GE(colliders.size(), 1u);
    int finishedAt = 0, raised = 0;
    places->OnPlayerFinished.Add([&](int place) {
        finishedAt = place;
        ++raised;
    });
    auto cross = [&](Vector3 velocity) {
        rig.body->SetVelocity(velocity);
        int laps = 0;
        for (Collider* c : colliders)
            laps = places->Cross(*c);
        return laps;
    };

    EXPECT_EQ(cross({0, 0, -5}), 0) << "backing over the line";
    EXPECT_EQ(cross({0, 0, 12}), 1) << "every collider of the car, one lap";
    rig.StepSeconds(2.0f);
    EXPECT_EQ(cross({0, 0, 12}), 1) << "rocking on the line";
    EXPECT_EQ(places->playerPlace(), 0);
    rig.StepSeconds(RacePlaces::MinLapSeconds);
    EXPECT_EQ(cross({0, 0, 12}), 2);
    EXPECT_EQ(places->playerPlace(), 1);
    EXPECT_TRUE(places->HasFinished(*rig.car));
    EXPECT_EQ(places->playerCrossings().size(), 2u);
    rig.StepSeconds(RacePlaces::MinLapSeconds);
    cross({0, 0, 12});
    EXPECT_EQ(raised, 1) << "finished once";
    EXPECT_EQ(finishedAt, 1);
}

} // namespace
} // namespace crumple::test
