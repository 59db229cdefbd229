// Lamps and panes: hard and soft switching, fades, breaking and repair, the shattering cue and bad authoring.
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/GlassDO.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// The frame counts expected of the fades hold for this step only: at 0.01 s they would double, to
// about 10 and 50.
constexpr float kFrame = 0.02f;

// Looks are told apart by which material object sits in the slot, so the three materials need no
// distinct properties, only distinct identities.
class LampFixture : public ::testing::Test {
public:
    // A lamp with a renderer (one slot), a light source and shards, as the sedan's are authored.
    LightObject* MakeLamp(bool soft, bool enableOnStart = false) {
        GameObject* o = engine.activeScene().CreateGameObject("Lamp");
        // The object stays inactive until its components and fields are filled in, so whatever the
        // lamp does on becoming active finds the complete authoring.
        o->SetActive(false);
        o->AddComponent<MeshRenderer>()->SetSharedMaterials({unlit});
        GameObject* beam = engine.activeScene().CreateGameObject("Beam", o->transform());
        light = beam->AddComponent<Light>(LightType::Spot);
        GameObject* shards = engine.activeScene().CreateGameObject("Shards", o->transform());
        auto* ps = shards->AddComponent<ParticleSystem>();
        // With playing on awake turned off, shards that play after a break were started by the
        // lamp and not by the activation of their object.
        ps->main.playOnAwake = false;
        auto* lamp = o->AddComponent<LightObject>();
        lamp->IsSoftSwitch = soft;
        lamp->EnableOnStart = enableOnStart;
        lamp->OnLightMaterial = lit;
        lamp->BrokenGlassMaterial = broken;
        lamp->LightGO = light;
        lamp->ShardsParticles = ps;
        o->SetActive(true);
        return lamp;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    // Reads the slot afresh on each call, so a swap is seen at once. It needs a lamp with a
    // renderer and at least one material.
    MaterialPtr Slot(LightObject* lamp) { return lamp->Renderer()->sharedMaterials()[0]; }

    // Declared first and so destroyed last: the material pointers below are released while the
    // scene still exists.
    Engine engine;
    MaterialPtr unlit = std::make_shared<Material>("Lens");
    MaterialPtr lit = std::make_shared<Material>("LensLit");
    MaterialPtr broken = std::make_shared<Material>("LensBroken");
    // Not owned; it points into the scene. MakeLamp sets it to the newest lamp's light, and it
    // stays null in tests that build their objects by hand.
    Light* light = nullptr;
};

// After the first step no frame passes between a call and its checks, because a hard lamp has to
// change within the call itself.
TEST_F(LampFixture, HardLampSwapsMaterialAndLightAndStaysDarkOnceBroken) {
    LightObject* lamp = MakeLamp(false);
    Step();
    EXPECT_FALSE(lamp->LightIsOn());
    EXPECT_EQ(Slot(lamp), unlit);
    EXPECT_FALSE(light->enabled()) << "the forced start switch hides the light of a lamp that starts off";

    lamp->Switch(true, false);
    EXPECT_EQ(Slot(lamp), lit);
    EXPECT_TRUE(light->enabled());

    lamp->Kill();
    EXPECT_EQ(Slot(lamp), broken);
    EXPECT_FALSE(light->enabled());
    EXPECT_TRUE(lamp->LightIsOn()) << "breaking does not change the logical state";
    // The lamp was on when it broke, so it is switched off first; only then can the refused
    // switch-on below be seen in its state.
    lamp->Switch(false, false);
    EXPECT_FALSE(lamp->LightIsOn());
    EXPECT_EQ(Slot(lamp), broken) << "switching a broken lamp leaves the broken look alone";
    lamp->Switch(true, false);
    EXPECT_FALSE(lamp->LightIsOn()) << "a broken lamp can only be switched off";

    // The lamp is logically off by now, so the repair brings back the unlit material.
    // RepairRelightsALampThatWasOn covers the opposite case.
    lamp->RestoreObject();
    EXPECT_EQ(Slot(lamp), unlit);
    EXPECT_FALSE(light->enabled()) << "repair shows the light only when the lamp is on";
}

TEST_F(LampFixture, RepairRelightsALampThatWasOn) {
    LightObject* lamp = MakeLamp(false, true);
    Step();
    ASSERT_TRUE(lamp->LightIsOn());
    // Breaking puts out the light but keeps the logical state, and that remembered state is what
    // the repair uses to light it again.
    lamp->Kill();
    EXPECT_FALSE(light->enabled());
    lamp->RestoreObject();
    EXPECT_TRUE(light->enabled());
    EXPECT_FALSE(lamp->IsDead());
}

// Frames until the emission reaches the target, at 0.02 s a frame.
int FramesToSettle(LampFixture* f, LightObject* lamp, Color target) {
    // Counting from 1 makes the result the number of steps taken. The limit of 100 frames is 2 s,
    // four times the slow fade; a fade that never arrives gives -1, which fails the callers'
    // checks.
    for (int i = 1; i <= 100; ++i) {
        f->engine.Step(kFrame);
        if (lamp->CurrentEmission() == target) return i;
    }
    return -1;
}

TEST_F(LampFixture, SoftLampFadesInFastAndOutSlowlyFromWhite) {
    LightObject* lamp = MakeLamp(true);
    // Prepares the soft switch. Without this call the lamp would track its state but show no fade,
    // as UnpreparedSoftLampOnlyChangesItsState checks.
    lamp->TryInitSoftSwitch();
    EXPECT_EQ(Slot(lamp), lit) << "a soft lamp keeps its lit material for good";
    Step();
    // The lit colour is 2 in each channel, brighter than white, so a switch-off first jumps from 2
    // down to 1 and fades from there. Off is black with an alpha of 1, not 0.
    const Color on(2, 2, 2, 2), off(0, 0, 0, 1);
    EXPECT_EQ(lamp->CurrentEmission(), off);

    lamp->Switch(true, false);
    EXPECT_EQ(lamp->CurrentEmission(), Color(0, 0, 0, 2)) << "the fade-in starts from black";
    EXPECT_FALSE(light->enabled()) << "the light comes on at the end of the fade";
    // Rate 10: 0.2 per frame, about five frames of fade (0.1 s), then the target.
    int in = FramesToSettle(this, lamp, on);
    // Five steps of 0.2 add up to exactly 1 on paper, so rounding decides whether the fade ends on
    // the fifth frame or the sixth. The same holds for 25 steps of 0.04 below.
    EXPECT_TRUE(in == 5 || in == 6) << in;
    EXPECT_TRUE(light->enabled());

    lamp->Switch(false, false);
    EXPECT_EQ(lamp->CurrentEmission(), Color(1, 1, 1, 1)) << "the fade-out starts from white";
    EXPECT_FALSE(light->enabled()) << "the light goes at once";
    // Rate 2: 0.04 per frame, about 25 frames (0.5 s).
    int out = FramesToSettle(this, lamp, off);
    EXPECT_TRUE(out == 25 || out == 26) << out;

    lamp->Switch(true, false);
    // Two frames at 0.2 leave the fade-in about 40% done, so a fade-out that went on from the
    // current colour would fail the next check.
    Step(2);
    lamp->Switch(false, false);
    EXPECT_EQ(lamp->CurrentEmission(), Color(1, 1, 1, 1))
        << "a switch-off during a fade-in restarts from white";
}

TEST_F(LampFixture, ForcedSoftSwitchSetsTheFinalColourAtOnce) {
    LightObject* lamp = MakeLamp(true);
    lamp->TryInitSoftSwitch();
    Step();
    // The second argument forces the switch: colour and light are final when the call returns,
    // with no step in between.
    lamp->Switch(true, true);
    EXPECT_EQ(lamp->CurrentEmission(), Color(2, 2, 2, 2));
    EXPECT_TRUE(light->enabled());
}

TEST_F(LampFixture, UnpreparedSoftLampOnlyChangesItsState) {
    LightObject* lamp = MakeLamp(true);
    Step();
    lamp->Switch(true, false);
    // Ten frames are 0.2 s, twice the length of a fade-in, so a fade that had started would have
    // left its mark by now.
    Step(10);
    EXPECT_TRUE(lamp->LightIsOn());
    EXPECT_FALSE(lamp->Renderer()->HasPropertyBlock());
    EXPECT_EQ(Slot(lamp), unlit);
    EXPECT_TRUE(light->enabled()) << "the light source is left as authored";
}

TEST_F(LampFixture, BreakingPlaysShardsAndRaisesTheCuesOnce) {
    LightObject* lamp = MakeLamp(false);
    lamp->SoundShardsType = GlassShardsType::Medium;
    lamp->CarLightType = CarLightType::Brake;
    // Moved after activation, so the cue has to report where the lamp is when it breaks and not
    // where it was set up.
    lamp->transform()->SetPosition({1, 2, 3});
    int glassCues = 0, lampCues = 0;
    lamp->GlassShardsAction.Add([&](GlassShardsType type, Vector3 at) {
        ++glassCues;
        EXPECT_EQ(type, GlassShardsType::Medium);
        EXPECT_EQ(at, Vector3(1, 2, 3));
    });
    lamp->LampBreakAction.Add([&](CarLightType type, Vector3) {
        ++lampCues;
        EXPECT_EQ(type, CarLightType::Brake);
    });
    Step();
    EXPECT_FALSE(lamp->ShardsParticles->gameObject()->activeSelf()) << "shards are hidden until the break";
    lamp->SetDamage(60);
    lamp->SetDamage(60);
    // The three hits add up to 180, and the counters are read only after the last one, so a cue
    // repeated by a later hit would show as 2.
    lamp->SetDamage(60);
    EXPECT_EQ(glassCues, 1);
    EXPECT_EQ(lampCues, 1);
    EXPECT_TRUE(lamp->ShardsParticles->gameObject()->activeSelf());
    EXPECT_TRUE(lamp->ShardsParticles->isPlaying());
    lamp->RestoreObject();
    EXPECT_FALSE(lamp->ShardsParticles->gameObject()->activeSelf());
}

TEST_F(LampFixture, GlassWithoutBrokenMaterialHidesItsRenderer) {
    GameObject* o = engine.activeScene().CreateGameObject("Windscreen");
    o->SetActive(false);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({lit, unlit});
    auto* glass = o->AddComponent<GlassDO>();
    // Slot 1 is the second of two materials, so the default glass must be the unlit one; reading
    // slot 0 by mistake would give the lit one.
    glass->GlassMaterialIndex = 1;
    o->SetActive(true);
    EXPECT_EQ(glass->DefaultGlassMaterial(), unlit);
    glass->Kill();
    EXPECT_FALSE(r->enabled());
    glass->RestoreObject();
    EXPECT_TRUE(r->enabled());
}

TEST_F(LampFixture, BadAuthoringIsLoggedByNameAndThePaneStillBreaks) {
    struct Case {
        const char* name;
        bool renderer;
        int slot;
        const char* message;
    };
    for (Case c :
         {Case{"NoRendererLamp", false, 0, "[NoRendererLamp] LightObject without Renderer"},
          Case{"BadSlotLamp", true, 3, "[BadSlotLamp] GlassMaterialIndex 3 is not a material slot"}}) {
        // A new capture for each case keeps the first case's messages from satisfying the second.
        // It opens before the object exists, so errors logged on activation are caught.
        LogCapture log;
        GameObject* o = engine.activeScene().CreateGameObject(c.name);
        o->SetActive(false);
        if (c.renderer) o->AddComponent<MeshRenderer>()->SetSharedMaterials({unlit});
        auto* lamp = o->AddComponent<LightObject>();
        // The renderer has one material at most, so 0 is the only index that could be valid, and 3
        // lies outside the list.
        lamp->GlassMaterialIndex = c.slot;
        lamp->OnLightMaterial = lit;
        lamp->BrokenGlassMaterial = broken;
        o->SetActive(true);
        Step();
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.name;
        lamp->Switch(true, false);
        EXPECT_TRUE(lamp->LightIsOn()) << c.name;
        lamp->Kill();
        EXPECT_TRUE(lamp->IsDead()) << c.name;
    }
}

} // namespace
} // namespace crumple::test
