// Wheel and contact effects: set-up and the fixed trail pool, surface particles and trails under sliding
// wheels, hiding while out of sight, the collision rules, and the car's engine smoke, exhaust and puff.
#include "game/Scripts/GamePlay/VehicleComponents/VehicleVFX.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarVFX.h"
#include "tests/fixtures/VehicleTestWorld.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Counts in these tests are of every particle: the full share is emitted while a test runs.
struct FullEffects {
    // The quality level is global, so the one in force is remembered here and put back by the
    // destructor, even when an assertion ends the test early.
    FullEffects() : before(QualitySettings::GetQualityLevel()) {
        QualitySettings::SetQualityLevel(QualitySettings::kHigh);
    }
    ~FullEffects() { QualitySettings::SetQualityLevel(before); }
    int before;
};

ParticleSystem* MakeEffect(Scene& scene, const std::string& name, int burst = 0) {
    GameObject* o = scene.CreateGameObject(name);
    auto* p = o->AddComponent<ParticleSystem>();
    p->main.playOnAwake = false;
    // A high cap keeps the counts honest: particles beyond the limit would go missing from them.
    p->main.maxParticles = 5000;
    // With no rate and, by default, no burst, the system emits nothing by itself, so what a test
    // counts was asked for by the effects code.
    p->emission.rateOverTime = 0;
    p->emission.burstCount = burst;
    return p;
}

// The vehicle test world with a smoke record for asphalt and a VehicleVFX on the vehicle's "Effects" child.
struct EffectsRig {
    explicit EffectsRig(int poolSize = 3) {
        Scene& scene = world.engine.activeScene();
        smoke = MakeEffect(scene, "Smoke");
        dust = MakeEffect(scene, "Dust");
        GroundConfig asphalt = VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f, "Asphalt");
        asphalt.SlipParticles = smoke;
        asphalt.IdleParticles = dust;
        world.MakeGroundDetection({asphalt, VehicleTestWorld::Surface(GroundType::Sand, 0.5f, "Bare sand")});
        world.Pad("Asphalt", {0, 0, 0}, {400, 400}, GroundType::Asphalt);
        world.Pad("Sand", {0, 0, 300}, {40, 40}, GroundType::Sand);
        // The camera looks at the spawn point because surface and hit particles are shown only
        // while the vehicle is visible.
        camera = world.MakeCamera({6, 3, -8}, {0, 0.5f, 0});
        GameObject* prefab = world.BuildTemplate();
        GameObject* fx = world.templates.CreateGameObject("Effects", prefab->transform());
        GameObject* trailObject = world.templates.CreateGameObject("SkidTrail", fx->transform());
        auto* trail = trailObject->AddComponent<TrailRenderer>();
        // Trail life sets how long a released trail keeps fading before it returns to the pool;
        // the waits in the trail tests are chosen around these 2 s.
        trail->time = 2.0f;
        trail->minVertexDistance = 0.2f;
        auto* vfx = fx->AddComponent<VehicleVFX>();
        vfx->TrailRef = trail;
        vfx->TrailPoolSize = poolSize;
        vehicle = world.Spawn(*prefab, {0, 0.1f, 0});
        // Taken from the spawned vehicle and not from the prefab, whose component is only the
        // template.
        effects = vehicle->GetComponentInChildren<VehicleVFX>();
        hits = MakeEffect(scene, "Hit", 5);
        effects->DefaultCollisionParticles = hits;
    }
    // A sideways shove: every wheel slides.
    void Slide(float speed = 12.0f) { vehicle->RB()->SetVelocity({speed, 0, 0}); }
    // The list has an entry for each wheel whether it draws or not, so its size says nothing; only
    // entries that hold a trail count.
    int DrawingTrails() const {
        int n = 0;
        for (const auto& e : effects->ActiveTrails())
            n += e.trail ? 1 : 0;
        return n;
    }
    Collision Hit(Vector3 relativeVelocity, Rigidbody* other = nullptr) {
        Collision c;
        c.relativeVelocity = relativeVelocity;
        c.rigidbody = other;
        ContactPoint p;
        // The contact lies 2 m ahead of the origin, at the front of the 4 m car, and its normal
        // points back at the car. Without another body the collision stands for a hit on something
        // static.
        p.point = vehicle->transform()->position() + Vector3(0, 0.5f, 2.0f);
        p.normal = Vector3(0, 0, -1);
        c.contacts.push_back(p);
        return c;
    }

    // Declared before the world, so full quality is in force before the vehicle is spawned and the
    // old level returns only after the world is gone.
    FullEffects full;
    VehicleTestWorld world;
    ParticleSystem *smoke = nullptr, *dust = nullptr, *hits = nullptr;
    Camera* camera = nullptr;
    VehicleController* vehicle = nullptr;
    VehicleVFX* effects = nullptr;
};

TEST(VehicleVFX, SetUpMakesTheHoldersAndAFixedTrailPool) {
    EffectsRig rig(3);
    rig.world.Run(0.1f);
    ASSERT_TRUE(VehicleVFX::EffectsHolder());
    EXPECT_EQ(VehicleVFX::EffectsHolder()->name(), "Effects Holder");
    ASSERT_TRUE(rig.effects->ParentForEffects());
    EXPECT_EQ(rig.effects->ParentForEffects()->name(), "Effects for TestVehicle");
    EXPECT_EQ(rig.effects->ParentForEffects()->parent(), VehicleVFX::EffectsHolder());
    EXPECT_EQ(rig.effects->FreeTrails().size(), 3u);
    // Four entries for four wheels although the pool holds three trails: they are empty until a
    // wheel slides, so all three trails are still free.
    EXPECT_EQ(rig.effects->ActiveTrails().size(), 4u);
    EXPECT_FALSE(rig.effects->TrailRef->gameObject()->activeSelf()) << "the template itself is hidden";
    VehicleController* second = rig.world.Spawn(*rig.vehicle->gameObject(), {20, 0.1f, 0});
    EXPECT_EQ(second->GetComponentInChildren<VehicleVFX>()->ParentForEffects()->parent(),
              VehicleVFX::EffectsHolder())
        << "one holder serves every vehicle";
    // A reference that turns false once its object is destroyed; a raw pointer could not be tested
    // after that.
    Ref<Transform> secondEffects = second->GetComponentInChildren<VehicleVFX>()->ParentForEffects();
    Destroy(second->gameObject());
    // The destruction takes effect while the world steps, hence the short run before the check.
    rig.world.Run(0.04f);
    EXPECT_FALSE(secondEffects) << "a destroyed vehicle takes its effects object and trail pool with it";
    EXPECT_TRUE(rig.effects->ParentForEffects());
}

TEST(VehicleVFX, SlidingWheelsSmokeAndLeaveTrailsThatFadeBackIntoThePool) {
    EffectsRig rig(8);
    rig.world.Run(1.0f);
    EXPECT_EQ(rig.smoke->particleCount(), 0);
    EXPECT_GT(rig.dust->particleCount(), 0) << "rolling (or standing) wheels emit the idle effect";
    rig.Slide();
    rig.world.Run(0.3f);
    EXPECT_GT(rig.smoke->particleCount(), 0);
    EXPECT_EQ(rig.DrawingTrails(), 4);
    // The pointer is kept because the wheel's entry lets go of the trail on release, while the
    // test goes on to follow the trail itself.
    TrailRenderer* trail = rig.effects->ActiveTrails()[0].trail.get();
    ASSERT_TRUE(trail);
    EXPECT_GE(trail->positionCount(), 2) << "the trail follows the sliding wheel";
    // Stopped: the trails stay in the world while they fade, then return to the pool.
    rig.vehicle->RB()->SetVelocity({0, 0, 0});
    rig.world.Run(0.5f);
    EXPECT_EQ(rig.DrawingTrails(), 0);
    EXPECT_EQ(trail->transform()->parent(), rig.effects->ParentForEffects());
    EXPECT_TRUE(trail->gameObject()->activeSelf());
    // Half a second into a 2 s fade the four released trails are not free yet, so only the four
    // that were never used count. After 2.7 s all eight are back.
    EXPECT_EQ(rig.effects->FreeTrails().size(), 4u);
    rig.world.Run(2.2f);
    EXPECT_EQ(rig.effects->FreeTrails().size(), 8u);
    EXPECT_FALSE(trail->gameObject()->activeSelf());
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST(VehicleVFX, AnExhaustedPoolTakesBackTheOldestFadingTrail) {
    // One trail for each wheel and none to spare, so a second slide can draw only by taking back
    // trails that still fade.
    EffectsRig rig(4);
    rig.world.Run(0.5f);
    rig.Slide();
    rig.world.Run(0.3f);
    ASSERT_EQ(rig.DrawingTrails(), 4);
    TrailRenderer* first = rig.effects->ActiveTrails()[0].trail.get();
    rig.vehicle->ResetVehicle();
    EXPECT_EQ(rig.DrawingTrails(), 0) << "a reset releases every drawing trail";
    // Together with the 0.3 s slide below this stays well under the 2 s fade, so no trail has
    // returned to the pool by itself when the wheels ask again.
    rig.world.Run(1.0f); // back on its wheels
    rig.Slide();
    rig.world.Run(0.3f);
    EXPECT_EQ(rig.DrawingTrails(), 4) << "the fading trails were taken back early";
    // The first wheel gets the trail it had before, which was the first to be released and so the
    // oldest.
    EXPECT_EQ(rig.effects->ActiveTrails()[0].trail.get(), first);
}

TEST(VehicleVFX, WheelsInTheAirDrawNoTrail) {
    EffectsRig rig(4);
    rig.world.Run(0.5f);
    rig.vehicle->transform()->SetPosition({0, 5, 0});
    rig.vehicle->RB()->SetVelocity({12, 0, 0});
    // Checked after each step, so a trail drawn for a single frame would be noticed. In 0.2 s the
    // car falls only about 0.2 m from its 5 m.
    for (int i = 0; i < 10; ++i) {
        rig.world.Run(0.02f);
        EXPECT_EQ(rig.DrawingTrails(), 0);
    }
}

TEST(VehicleVFX, OutOfSightNoParticlesButTrailsGoOnAndBothResume) {
    EffectsRig rig(4);
    rig.world.Run(0.6f);
    rig.camera->gameObject()->SetActive(false);
    rig.world.Run(0.6f); // the visibility check runs every 0.5 s
    ASSERT_FALSE(rig.vehicle->VehicleIsVisible());
    // Emptied after the vehicle went out of sight, so the count below holds only what was emitted
    // unseen.
    rig.smoke->Clear();
    rig.dust->Clear();
    rig.Slide();
    rig.world.Run(0.3f);
    EXPECT_EQ(rig.smoke->particleCount() + rig.dust->particleCount(), 0);
    EXPECT_EQ(rig.DrawingTrails(), 4) << "trails are drawn whether or not the vehicle is seen";
    rig.effects->PlayCollisionParticles(rig.vehicle, rig.Hit({0, 0, -10}));
    EXPECT_EQ(rig.hits->particleCount(), 0) << "no hit effect out of sight";
    rig.camera->gameObject()->SetActive(true);
    rig.world.Run(0.6f);
    // A new shove, because friction may have ended the earlier slide while the visibility check
    // was awaited.
    rig.Slide();
    rig.world.Run(0.1f);
    EXPECT_GT(rig.smoke->particleCount(), 0) << "back in sight";
}

TEST(VehicleVFX, CollisionEffectIsChosenByLayerAndStrength) {
    EffectsRig rig;
    Scene& scene = rig.world.engine.activeScene();
    ParticleSystem* sparks = MakeEffect(scene, "Sparks");
    ParticleSystem* barrier = MakeEffect(scene, "BarrierSparks");
    // The list is searched in order and the first fit wins. The mask 1 << 9 accepts layer 9 alone,
    // while ~0 accepts every layer, so the general entry has to come last.
    rig.effects->CollisionParticlesList = {{barrier, 1 << 9, 5, 50}, {sparks, ~0, 5, 50}};
    struct Case {
        int layer;
        float strength;
        ParticleSystem* expected;
    };
    // On layer 9 a strength of 10 fits both entries and the earlier one is taken. The lower limit
    // is included, as 5 gives the barrier effect; the upper is not, as 50 falls back to the
    // default, and so does 4.99.
    for (Case c : {Case{9, 10, barrier}, Case{0, 10, sparks}, Case{9, 5, barrier}, Case{9, 50, rig.hits},
                   Case{0, 4.99f, rig.hits}}) {
        EXPECT_EQ(rig.effects->GetParticlesForCollision(c.layer, c.strength), c.expected)
            << "layer " << c.layer << " strength " << c.strength;
    }
}

TEST(VehicleVFX, CollisionRules) {
    EffectsRig rig;
    rig.world.Run(0.6f);
    ASSERT_TRUE(rig.vehicle->VehicleIsVisible());
    GameObject* other = rig.world.engine.activeScene().CreateGameObject("OtherCar");
    other->SetActive(false);
    auto* otherBody = other->AddComponent<Rigidbody>();
    other->SetActive(true);

    // Clears the particles after counting them, so each call reports only what was shown since the
    // one before.
    auto played = [&] {
        int n = rig.hits->particleCount();
        rig.hits->Clear();
        return n > 0;
    };
    // Hits 0.05 s apart: only the first shows.
    rig.effects->PlayCollisionParticles(rig.vehicle, rig.Hit({0, 0, -10}));
    EXPECT_TRUE(played());
    rig.world.Run(0.04f);
    rig.effects->PlayCollisionParticles(rig.vehicle, rig.Hit({0, 0, -10}));
    EXPECT_FALSE(played()) << "within MinTimeBetweenCollisions";
    // About 0.14 s have passed since the hit that was shown, so the missing contacts and not the
    // time limit are what is tested next.
    rig.world.Run(0.1f);
    Collision none = rig.Hit({0, 0, -10});
    none.contacts.clear();
    rig.effects->PlayCollisionParticles(rig.vehicle, none);
    EXPECT_FALSE(played()) << "a collision without contacts shows nothing";

    struct Case {
        const char* what;
        float carSpeed;
        Vector3 otherVelocity;
        bool staticWall;
        bool effect;
    };
    // Against a wall the car's own speed counts: 0.5 m/s shows nothing and 3 m/s does. Against
    // another body the difference counts: 8 - 4 = 4 m/s shows nothing, 8 - 2 = 6 m/s does.
    for (Case c :
         {Case{"scraping at 0.5 m/s", 0.5f, {}, true, false}, Case{"a wall at 3 m/s", 3, {}, true, true},
          Case{"a car alongside, 4 m/s apart", 8, {0, 0, 4}, false, false},
          Case{"a car 6 m/s apart", 8, {0, 0, 2}, false, true}}) {
        rig.world.Run(0.2f);
        rig.vehicle->RB()->SetVelocity({0, 0, c.carSpeed});
        // One step lets the vehicle take up its new velocity. The other body's velocity is set
        // after it, so that nothing alters it before the call.
        rig.world.Run(0.02f);
        otherBody->SetVelocity(c.otherVelocity);
        // The collision reports the same relative velocity in all four cases, so the different
        // results can come only from the velocities of the bodies.
        rig.effects->CollisionStay(rig.vehicle, rig.Hit({0, 0, -6}, c.staticWall ? nullptr : otherBody));
        EXPECT_EQ(played(), c.effect) << c.what;
    }
}

TEST(VehicleVFX, BadAuthoringIsLoggedByNameAndTheRestWorks) {
    // Opened before the rig, because the pool size error is logged while the vehicle is being
    // spawned.
    LogCapture log;
    EffectsRig rig(0);
    EXPECT_TRUE(log.Contains("VehicleVFX TrailPoolSize is 0: no skid trails", LogLevel::Error));
    rig.world.Run(0.5f);
    rig.Slide();
    rig.world.Run(0.2f);
    EXPECT_EQ(rig.DrawingTrails(), 0);
    EXPECT_GT(rig.smoke->particleCount(), 0) << "surface particles still work";
    // The sand pad lies around z = 300, and its surface record was given no particle systems.
    rig.vehicle->transform()->SetPosition({0, 0.3f, 300});
    rig.world.Run(0.3f);
    rig.world.Run(0.3f);
    EXPECT_TRUE(log.Contains("[Effects] Surface Bare sand has no tyre particles", LogLevel::Error));

    GameObject* stray = rig.world.engine.activeScene().CreateGameObject("StrayEffects");
    // The object is already active, so the component sets itself up during this call and the error
    // can be checked without a step.
    auto* vfx = stray->AddComponent<VehicleVFX>();
    EXPECT_TRUE(
        log.Contains("[StrayEffects] VehicleVFX without VehicleController in parent", LogLevel::Error));
    EXPECT_FALSE(vfx->enabled());
    // The disabled component stays in the scene for a few frames to show that it does no harm
    // there.
    rig.world.Run(0.1f);
}

// The sedan's car effects.
struct SedanRig {
    SedanRig() {
        car = world.SpawnSedan();
        vfx = car->GetComponentInChildren<CarVFX>();
    }
    FullEffects full;
    PlayerTestWorld world;
    CarController* car = nullptr;
    CarVFX* vfx = nullptr;
};

TEST(CarVFX, EngineSmokeFollowsTheEngineHealth) {
    SedanRig rig;
    ASSERT_TRUE(rig.vfx);
    DamageableObject* engine = rig.car->EngineDamageableObject.get();
    ASSERT_TRUE(engine);
    rig.world.Step();
    struct Case {
        float health;
        bool s75, s50, s25;
    };
    // At 70 only the first smoke shows; at exactly 50 the second has replaced it; at 20 the third
    // joins the second instead of replacing it.
    for (Case c : {Case{80, false, false, false}, Case{70, true, false, false}, Case{50, false, true, false},
                   Case{20, false, true, true}, Case{100, false, false, false}}) {
        // Repairing first makes the damage below count from full health, so 70 is reached by 30
        // damage whatever the case before it left. The effects are checked without a step, as they
        // follow the change at once.
        engine->RestoreObject();
        if (c.health < 100) engine->SetDamage(100 - c.health);
        EXPECT_EQ(rig.vfx->EngineHealth75Particles->gameObject()->activeSelf(), c.s75) << c.health;
        EXPECT_EQ(rig.vfx->EngineHealth50Particles->gameObject()->activeSelf(), c.s50) << c.health;
        EXPECT_EQ(rig.vfx->EngineHealth25Particles->gameObject()->activeSelf(), c.s25) << c.health;
    }
}

TEST(VehicleVFX, LowerQualityEmitsItsShareOfTheParticles) {
    struct Case {
        int level;
        float share;
    };
    int full = 0;
    // High quality must run first, because its count is the measure for the low one: with 200
    // particles at full share, low quality has to give 70, within 11.
    for (Case c : {Case{QualitySettings::kHigh, 1.0f}, Case{QualitySettings::kLow, 0.35f}}) {
        EffectsRig rig(4);
        // Set after the rig is built, since its constructor raises the level to high and would
        // undo an earlier choice. The rig's destructor restores the old level.
        QualitySettings::SetQualityLevel(c.level);
        rig.world.Run(0.5f);
        // Particles that live this long do not expire during the test, so the number alive equals
        // the number emitted.
        rig.smoke->main.startLifetime = 100.0f;
        rig.Slide();
        rig.smoke->Clear();
        rig.world.Run(0.4f);
        int emitted = rig.smoke->particleCount();
        if (c.level == QualitySettings::kHigh) full = emitted;
        EXPECT_NEAR(emitted, full * c.share, full * 0.05f + 1) << QualitySettings::current().name;
    }
}

TEST(CarVFX, StartPuffFillsTheSecondHalfOfTheStartDelay) {
    SedanRig rig;
    ASSERT_TRUE(rig.vfx);
    rig.world.Step();
    // With the engine stopped the load falls below the exhaust limit, so the normal exhaust adds
    // nothing to the puff being counted.
    rig.car->StopEngine();
    rig.world.StepSeconds(0.5f);
    ASSERT_LT(rig.car->EngineLoad(), CarVFX::MinEngineLoadForExhaust);
    ParticleSystem* exhaust = rig.vfx->ExhaustParticles[0].get();
    exhaust->main.startLifetime = 100.0f; // count every particle emitted
    exhaust->Clear();
    // A delay of 2 s puts the puff between 1 s and 2 s. The first check comes at 0.96 s, just
    // before it, and the second at 2.06 s, just after, when 1 s at 0.02 s a frame has given 50
    // particles.
    rig.vfx->OnStartEngine(2.0f);
    rig.world.StepSeconds(0.96f);
    EXPECT_EQ(exhaust->particleCount(), 0) << "nothing in the first half";
    rig.world.StepSeconds(1.1f);
    EXPECT_NEAR(exhaust->particleCount(), 50, 2) << "one a frame for about a second";
}

} // namespace
} // namespace crumple::test
