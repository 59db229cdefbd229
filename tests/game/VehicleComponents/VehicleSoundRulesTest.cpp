// The sound rules of the vehicle and the car as tables: rev-band cross-fades, tyre levels, impact clips and
// volumes, scraping fades and the wind.
#include "engine/audio/AudioClip.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarSFX.h"
#include <gtest/gtest.h>
#include <limits>

namespace crumple::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CarSoundRules, EngineBandsCrossFadeByRevs) {
    const std::vector<float> three{0.3f, 0.6f, 1.0f}, two{0.3f, 1.0f};
    struct Case {
        float t;
        std::vector<float> ranges, volumes;
    } cases[] = {
        {0.0f, three, {1.0f, 0.0f, 0.0f}},
        {0.1f, three, {1.0f, 0.0f, 0.0f}}, // medium starts rising here
        {0.2f, three, {1.0f, 0.5f, 0.0f}},
        {0.3f, three, {1.0f, 1.0f, 0.0f}}, // low's bound: still full
        {0.4f, three, {2.0f / 3.0f, 1.0f, 0.0f}},
        {0.5f, three, {1.0f / 3.0f, 1.0f, 0.5f}},
        {0.6f, three, {0.0f, 1.0f, 1.0f}}, // low silent from here
        {0.75f, three, {0.0f, 0.5f, 1.0f}},
        {0.9f, three, {0.0f, 0.0f, 1.0f}}, // medium silent from here
        {1.0f, three, {0.0f, 0.0f, 1.0f}},
        {0.2f, two, {1.0f, 0.5f}},
        {0.45f, two, {0.5f, 1.0f}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < c.volumes.size(); ++i)
            EXPECT_NEAR(CarSFX::EngineBandVolume(i, c.t, c.ranges), c.volumes[i], 1e-5f)
                << "t " << c.t << ", source " << i << " of " << c.ranges.size();
}

TEST(CarSoundRules, WindFollowsSpeedBetweenItsBounds) {
    struct Case {
        float speed, start, max, level;
        bool started;
    } cases[] = {
        {60.0f, 20.0f, 100.0f, 0.5f, true},
        {20.0f, 20.0f, 100.0f, 0.0f, false},
        {10.0f, 20.0f, 100.0f, 0.0f, false},
        {150.0f, 20.0f, 100.0f, 1.0f, true}, // beyond full: full and sounding
        {60.0f, 50.0f, 50.0f, 0.0f, false},  // equal bounds: never
    };
    for (const Case& c : cases) {
        bool started = true;
        EXPECT_NEAR(CarSFX::WindLevel(c.speed, c.start, c.max, started), c.level, 1e-6f) << c.speed;
        EXPECT_EQ(started, c.started) << c.speed;
    }
}

TEST(VehicleSoundRules, TyreLoopsRollOrSkidBySlip) {
    struct Case {
        float slip, speed, level;
        bool skid;
    } cases[] = {
        {0.95f, 10.0f, 0.45f, true}, // skid level = slip - 0.5
        {0.9f, 10.0f, 0.4f, true},   // the skid threshold itself
        {0.89f, 15.0f, 0.5f, false}, // rolling level = speed / 30
        {0.1f, 45.0f, 1.0f, false},  {2.0f, 0.0f, 1.0f, true}, {0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        bool skid = false;
        EXPECT_NEAR(VehicleSFX::TyreLevel(c.slip, c.speed, skid), c.level, 1e-6f) << "slip " << c.slip;
        EXPECT_EQ(skid, c.skid) << "slip " << c.slip;
    }
}

TEST(VehicleSoundRules, ImpactsPickTheirClipByLayerAndSpeed) {
    auto clip = [](const char* n) {
        return std::make_shared<AudioClip>(n, 22050, 1, std::vector<float>(10));
    };
    auto soft = clip("soft"), hard = clip("hard"), fallback = clip("fallback"), other = clip("other");
    VehicleSFX sfx;
    sfx.DefaultCollisionClip = fallback;
    sfx.CollisionEvents = {
        {soft, 1 << 0, 0.0f, 10.0f},
        {hard, 1 << 0, 10.0f, kInf},
        {other, 1 << 8, 10.0f, 25.0f},
    };
    struct Case {
        int layer;
        float magnitude;
        AudioClipPtr clip;
        float volume;
    } cases[] = {
        {0, 12.0f, hard, 0.6f},     // open-ended: the default divider 20
        {8, 12.0f, other, 0.48f},   // bounded: its upper bound 25
        {0, 5.0f, soft, 0.5f},      // 5 / 10
        {0, 10.0f, hard, 0.5f},     // the lower bound is inclusive
        {8, 25.0f, fallback, 1.0f}, // the upper bound is exclusive: nothing matches, default clip and divider
        {3, 4.0f, fallback, 0.2f},  // another layer
        {0, 100.0f, hard, 1.0f},    // capped at full volume
    };
    for (const Case& c : cases) {
        float divider = 0.0f;
        EXPECT_EQ(sfx.GetClipForCollision(c.layer, c.magnitude, divider), c.clip)
            << "layer " << c.layer << " at " << c.magnitude;
        EXPECT_NEAR(VehicleSFX::CollisionVolume(c.magnitude, divider), c.volume, 1e-6f)
            << "layer " << c.layer << " at " << c.magnitude;
    }
    // A divider above 40 m/s is held at 40.
    EXPECT_NEAR(VehicleSFX::CollisionVolume(20.0f, 100.0f), 0.5f, 1e-6f);
}

TEST(VehicleSoundRules, ScrapesFadeOverTheirPlayWindow) {
    EXPECT_NEAR(VehicleSFX::FrictionVolume(20.0f, 0.0f, 0.5f), 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(VehicleSFX::FrictionVolume(20.0f, 0.25f, 0.5f), 1.0f / 3.0f, 1e-6f); // half of speedFactor
    EXPECT_NEAR(VehicleSFX::FrictionVolume(40.0f, 0.5f, 0.5f), 0.0f, 1e-6f);
}

} // namespace
} // namespace crumple::test
