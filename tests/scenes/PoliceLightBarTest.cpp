// The police car's roof bar in the crash lab: dark and silent while its driver waits, red and blue by turns
// with the siren on once it chases, dark again when the driver is switched off.
#include "game/Scripts/GamePlay/VehicleComponents/Light/PoliceLightBar.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "tests/scenes/CrashLab.h"

namespace crumple::test {
namespace {

struct BarState {
    bool red = false, blue = false, siren = false;
};

BarState Read(const PoliceLightBar& bar) {
    return {bar.RedLamp->sharedMaterial() == bar.RedOnMaterial,
            bar.BlueLamp->sharedMaterial() == bar.BlueOnMaterial, bar.Siren->isPlaying()};
}

TEST(PoliceLightBar, FlashesAndSoundsOnlyWhileItsDriverPursues) {
    CrashLab lab(nullptr, "templates/vehicles/police.json");
    ASSERT_TRUE(lab.ok());
    auto* bar = lab.car->GetComponentInChildren<PoliceLightBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->RedLamp && bar->BlueLamp && bar->Siren && bar->RedOnMaterial && bar->BlueOnMaterial);
    // The target: the parked sedan, moved behind the police car and out of its noticing range.
    ASSERT_NE(lab.parked, nullptr);
    Rigidbody* target = lab.parked->RB();
    target->SetPosition({0.0f, 0.02f, -60.0f});
    auto* driver = lab.car->gameObject()->AddComponent<PursuitAIControl>();
    driver->TargetRB = target;
    driver->AIConfigAsset = BaseAIConfigAsset::LoadNamed("AIConfigs/PursuitAIConfig");
    ASSERT_TRUE(driver->AIConfigAsset);
    lab.Step(50);
    ASSERT_FALSE(driver->InPursuit());
    BarState idle = Read(*bar);
    EXPECT_FALSE(bar->Flashing());
    EXPECT_FALSE(idle.red || idle.blue || idle.siren) << "lit or wailing while the driver waits";

    target->SetPosition({0.0f, 0.02f, -15.0f}); // within the range it notices without sight
    int redFrames = 0, blueFrames = 0, changes = 0;
    bool lastRed = false;
    for (int i = 0; i < 100; ++i) {
        lab.Step();
        // The bar follows the driver in the frame's update, at most a frame after the driver notices.
        if (!driver->InPursuit() || !bar->Flashing()) continue;
        BarState s = Read(*bar);
        EXPECT_TRUE(s.siren);
        EXPECT_NE(s.red, s.blue) << "exactly one lamp lit at a time";
        redFrames += s.red;
        blueFrames += s.blue;
        changes += i > 0 && s.red != lastRed;
        lastRed = s.red;
    }
    EXPECT_TRUE(driver->InPursuit());
    EXPECT_TRUE(bar->Flashing());
    // 2 s at a 0.5 s cycle: about four of each, red and blue about equally long.
    EXPECT_GE(changes, 6);
    EXPECT_NEAR(redFrames, blueFrames, 6);

    driver->SetEnabled(false);
    lab.Step(2);
    BarState off = Read(*bar);
    EXPECT_FALSE(off.red || off.blue || off.siren) << "still lit once the driver is switched off";
}

TEST(PoliceLightBar, RedTakesTheFirstHalfOfEachCycle) {
    struct Case {
        float time, period;
        bool red;
    };
    const Case cases[] = {{0.0f, 0.5f, true},  {0.24f, 0.5f, true}, {0.26f, 0.5f, false},
                          {0.74f, 0.5f, true}, {1.3f, 0.5f, false}, {0.3f, 0.0f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(PoliceLightBar::RedPhase(c.time, c.period), c.red) << c.time << " s of " << c.period;
}

} // namespace
} // namespace crumple::test
