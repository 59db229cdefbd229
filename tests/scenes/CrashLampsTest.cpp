// Lamps and glass through the damage queue: a 50 km/h wall hit breaks the front lamps and leaves the rear
// ones, the broken headlamps light nothing whatever they are told, and the car's repair brings them back lit.
#include "engine/render/Light.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "tests/scenes/CrashLab.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// An unknown name records a failure without ending the test, and the result is then null.
LightObject* Lamp(CarController* car, const std::string& name) {
    for (LightObject* l : car->GetComponentsInChildren<LightObject>())
        if (l->name() == name) return l;
    ADD_FAILURE() << "the sedan has no lamp " << name;
    return nullptr;
}

TEST(CrashLamps, AWallHitBreaksTheFrontLampsAndRepairRelightsThem) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    auto* lighting = lab.car->GetComponent<CarLighting>();
    ASSERT_TRUE(lighting);
    // Switched once before the crash. The later calls come in pairs, so a two-state switch ends up
    // where this call left it, having told the lamps both states in between.
    lighting->SwitchMainLights();
    int shattered = 0;
    // The handlers have to be in place before the hit, since a cue raised with no listener would
    // not be counted.
    for (GlassDO* pane : lab.car->GetComponentsInChildren<GlassDO>())
        pane->GlassShardsAction.Add([&](GlassShardsType, Vector3) { ++shattered; });
    lab.Hit({0.0f, 0.0f, CrashLabLayout::WallFaceZ}, 0.0f, 50.0f / 3.6f);
    LightObject* head = Lamp(lab.car, "HeadLampL");
    LightObject* brake = Lamp(lab.car, "BrakeLampL");
    ASSERT_TRUE(head && brake);
    EXPECT_TRUE(head->IsDead()) << "health " << head->Health;
    EXPECT_TRUE(Lamp(lab.car, "HeadLampR")->IsDead());
    EXPECT_FALSE(brake->IsDead()) << "the rear lamps are far from the hit";
    EXPECT_GE(shattered, 2) << "each broken pane or lamp raises its shattering cue";
    EXPECT_FALSE(head->LightGO->enabled());
    lighting->SwitchMainLights();
    lighting->SwitchMainLights();
    EXPECT_FALSE(head->LightIsOn()) << "a broken lamp stays dark whatever the switch says";
    EXPECT_FALSE(head->LightGO->enabled());

    // The car hit the wall at heading 0, so two metres along minus forward takes it clear and the
    // repaired nose has room to return to its full length.
    lab.body()->SetPosition(lab.body()->position() - Vector3::forward() * 2.0f);
    lab.car->RestoreVehicle();
    // 100 frames of 0.02 s allow 2 s for the repair.
    lab.Step(100);
    EXPECT_FALSE(head->IsDead());
    lighting->SwitchMainLights();
    lighting->SwitchMainLights();
    lab.Step(10);
    EXPECT_TRUE(head->LightIsOn());
    EXPECT_TRUE(head->LightGO->enabled()) << "the repaired headlamp lights the road again";
}

TEST(CrashLamps, ATapAtWalkingPaceLeavesTheLampsWhole) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    // 8 km/h is about 2.2 m/s, so the 12 m run-up takes some 5.4 s or 270 frames, well within the
    // 600 that Hit waits for a contact.
    lab.Hit({0.0f, 0.0f, CrashLabLayout::WallFaceZ}, 0.0f, 8.0f / 3.6f);
    for (LightObject* lamp : lab.car->GetComponentsInChildren<LightObject>())
        EXPECT_FALSE(lamp->IsDead()) << lamp->name() << " health " << lamp->Health;
}

} // namespace
} // namespace crumple::test
