// A kinematic platform driven by MoveRB carries a parked car: the wheels grip the moving deck (their slip
// is taken against the deck's own velocity), so the car rides along without creeping. MoveRB turns back at
// once, a velocity change of twice its speed in one step; the tyres then slide until they catch the deck,
// which is why a deck that carries cars is authored slow.
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/MoveRB.h"
#include "game/VehicleComponents/Car/CarRig.h"
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(MovingPlatform, CarriesAParkedCarThereAndBackWithoutItSlidingOff) {
    struct Case {
        Vector3 travel;     // deck movement, end minus start
        float maxTripDrift; // m the car may slide on the deck over there and back (the turn-backs)
        float margin;       // m between the car's side (or end) and the deck's edge
    };
    // Sideways to the car (the tyres' side grip holds it) and along it (the hand-braked rear wheels do).
    const Vector3 deckSize{6.0f, 0.5f, 8.0f};
    for (Case c : {Case{{4, 0, 0}, 0.5f, (6.0f - 1.7f) / 2}, Case{{0, 0, 4}, 1.0f, (8.0f - 4.2f) / 2}}) {
        CarRig rig({.ground = false, .surfaces = {}, .configure = {}});
        rig.control->values.HandBrake = true;
        GameObject* deck = rig.engine.activeScene().CreateGameObject("Deck");
        deck->SetActive(false);
        const Vector3 start{0.0f, -0.25f, 0.0f};
        deck->transform()->SetPosition(start);
        deck->AddComponent<BoxCollider>()->SetSize(deckSize);
        deck->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* mover = deck->AddComponent<MoveRB>();
        mover->StartPosition = start;
        mover->EndPosition = start + c.travel;
        mover->Speed = 1.0f;
        mover->UseRBMovePosition = true;
        deck->SetActive(true);

        rig.StepSeconds(0.5f); // settles on its wheels while the deck sets off
        auto onDeck = [&] {
            Vector3 d = rig.body->position() - deck->transform()->position();
            return Vector3(d.x, 0.0f, d.z);
        };
        Vector3 parked = onDeck();
        const int legSteps = static_cast<int>(c.travel.magnitude() / mover->Speed / CarRig::kFrame);
        float legDrift = 0.0f, tripDrift = 0.0f, farthest = 0.0f;
        for (int i = 0; i < 2 * legSteps + 50; ++i) {
            rig.Step();
            float drift = (onDeck() - parked).magnitude();
            tripDrift = std::max(tripDrift, drift);
            if (i < legSteps - 30) legDrift = tripDrift; // before the first turn-back
            farthest = std::max(farthest,
                                Vector3::Dot(deck->transform()->position() - start, c.travel.normalized()));
        }
        std::printf("deck travel %.0f,%.0f at 1 m/s: drift on the way %.4f m, over the trip %.3f m\n",
                    c.travel.x, c.travel.z, legDrift, tripDrift);
        EXPECT_GT(farthest, c.travel.magnitude() - 0.01f) << "the deck went all the way";
        EXPECT_LT(legDrift, 0.01f) << "carried, not creeping: travel " << c.travel.x << "," << c.travel.z;
        EXPECT_LT(tripDrift, std::min(c.maxTripDrift, c.margin))
            << "travel " << c.travel.x << "," << c.travel.z;
        EXPECT_GT(rig.body->position().y, 0.2f) << "still on the deck";
    }
}

} // namespace
} // namespace crumple::test
