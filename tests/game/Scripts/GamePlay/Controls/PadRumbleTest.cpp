// The game pad rumble on the real sedan and player template: a wall hit, a kerb strike and a landing each
// shake the pad, harder for harder jolts; plain driving does not; the settings switch silences it.
#include "game/Scripts/GamePlay/Controls/PadRumble.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <algorithm>

namespace crumple::test {
namespace {

// Drives a sedan with a player attached into obstacles, or drops it, and measures how strongly the
// pad was asked to shake. The constructor lets the car settle for a second; a test then places its
// box, and Run sets the speed, steps the world and keeps the strongest motor value among new
// rumble requests. If spawning fails the constructor returns early, so tests check car before
// using the rig.
struct RumbleRig {
    RumbleRig() {
        car = world.SpawnSedan();
        PlayerController* player = world.SpawnPlayer();
        if (!car || !player) return;
        EXPECT_TRUE(player->Initialize(car));
        world.StepSeconds(1.0f); // settles on its wheels
    }
    // Runs `seconds` with the body pushed to `velocity` first; returns the strongest motor asked for.
    float Run(float seconds, Vector3 velocity, bool hold) {
        float strongest = 0.0f;
        // lastRumble keeps its old values between requests, so a changed count marks a new one.
        // Starting from the current count leaves out shaking from the settling phase.
        int seen = world.input->lastRumble().count;
        car->RB()->SetVelocity(velocity);
        for (int i = 0; i < static_cast<int>(seconds / PlayerTestWorld::kFrame); ++i) {
            // Holds the forward speed but leaves the vertical speed to physics, so that kerbs can
            // still lift the car.
            if (hold) car->RB()->SetVelocity({velocity.x, car->RB()->velocity().y, velocity.z});
            world.Step();
            const auto& r = world.input->lastRumble();
            if (r.count != seen) strongest = std::max({strongest, r.low, r.high});
            seen = r.count;
        }
        return strongest;
    }
    GameObject* Box(Vector3 position, Vector3 size) {
        GameObject* box = world.scene().CreateGameObject("Box");
        box->transform()->SetPosition(position);
        box->AddComponent<BoxCollider>()->SetSize(size);
        return box;
    }

    PlayerTestWorld world;
    CarController* car = nullptr;
};

TEST(PadRumble, ImpactsKerbsAndLandingsShakeThePadScaledByTheJolt) {
    struct Case {
        const char* what;
        float speed; // m/s forward
        float lift;  // m the car is raised before the run
        Vector3 box, size;
    };
    // Cases without an obstacle put their box 50 m down, out of the car's way.
    const Case cases[] = {
        {"plain driving", 10.0f, 0.0f, {0, -50, 0}, {1, 1, 1}},
        {"a kerb", 10.0f, 0.0f, {0, 0.06f, 15.0f}, {20, 0.12f, 0.3f}},
        {"a slow wall hit", 3.0f, 0.0f, {0, 1, 5.0f}, {20, 2, 0.5f}},
        {"a fast wall hit", 14.0f, 0.0f, {0, 1, 8.0f}, {20, 2, 0.5f}},
        {"a landing from 2 m", 0.0f, 2.0f, {0, -50, 0}, {1, 1, 1}},
    };
    float felt[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RumbleRig rig;
        ASSERT_TRUE(rig.car);
        rig.Box(c.box, c.size);
        if (c.lift > 0.0f) rig.car->RB()->SetPosition(rig.car->RB()->position() + Vector3(0, c.lift, 0));
        // Speed is held only in the level runs above 5 m/s; the slow wall hit and the landing move
        // freely after the first push.
        felt[i] = rig.Run(2.0f, {0, 0, c.speed}, c.lift == 0.0f && c.speed > 5.0f);
        std::printf("[ measured ] %s: strongest motor %.2f\n", c.what, felt[i]);
    }
    EXPECT_EQ(felt[0], 0.0f) << "the road's texture is not a jolt";
    EXPECT_GT(felt[1], 0.0f) << "a kerb";
    EXPECT_GT(felt[2], 0.0f) << "a slow wall hit";
    EXPECT_GT(felt[3], felt[2]) << "a harder hit shakes harder";
    EXPECT_GT(felt[4], 0.0f) << "a landing";
}

TEST(PadRumble, TheSettingsSwitchSilencesIt) {
    RumbleRig rig;
    ASSERT_TRUE(rig.car);
    EXPECT_TRUE(PadRumble::Enabled()) << "on by default";
    PadRumble::SetEnabled(false);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(KeyValueStore::Shared().GetInt(PadRumble::kEnabledKey, -1), 0);
    rig.Box({0, 1, 8.0f}, {20, 2, 0.5f});
    // The same wall and speed as the fast hit above, which does shake the pad.
    EXPECT_EQ(rig.Run(2.0f, {0, 0, 14.0f}, true), 0.0f);
}

TEST(PadRumble, StrengthRisesFromTheThresholdToFull) {
    struct Case {
        float value, expected;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.5f}, {6.0f, 1.0f}, {60.0f, 1.0f}};
    // Between the ends the rise is linear: (4 - 2) / (6 - 2) = 0.5.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PadRumble::Strength(c.value, 2.0f, 6.0f), c.expected) << c.value;
    // NaN fails ordinary comparisons, so it needs a check of its own here.
    EXPECT_EQ(PadRumble::Strength(std::numeric_limits<float>::quiet_NaN(), 2.0f, 6.0f), 0.0f);
}

} // namespace
} // namespace crumple::test
