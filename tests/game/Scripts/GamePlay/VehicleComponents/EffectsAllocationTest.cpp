// Once a level runs, a frame of effects allocates nothing: the wheel effects, the particle and trail
// updates and the batches reuse what set-up and the first frames made. Counted with a replaced global
// operator new that only counts while a test asks it to.
#include "engine/render/Camera.h"
#include "engine/render/EffectLighting.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/ParticleBatch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailBatch.h"
#include "engine/render/TrailRenderer.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarVFX.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

// AddressSanitizer owns the global operator new and checks every delete against it; a replacement here
// would be reported as a mismatch, so sanitizer builds skip the count.
#if defined(__SANITIZE_ADDRESS__)
#define CRUMPLE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRUMPLE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef CRUMPLE_COUNT_ALLOCATIONS
#define CRUMPLE_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

#if CRUMPLE_COUNT_ALLOCATIONS

// The replaced pair below is malloc/free throughout; GCC cannot see that across the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace crumple::test {
namespace {

TEST(EffectsAllocation, ASlidingCarsFrameOfEffectsAllocatesNothing) {
    if (!CRUMPLE_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    PlayerTestWorld world;
    auto* render =
        world.engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    GameObject* eye = world.scene().CreateGameObject("Camera");
    eye->transform()->SetPosition({0, 5, -12});
    eye->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    eye->AddComponent<Camera>();
    CarController* car = world.SpawnSedan();
    auto* vfx = car->GetComponentInChildren<CarVFX>();
    ASSERT_TRUE(vfx);
    std::vector<ParticleSystem*> systems = FindObjectsOfType<ParticleSystem>(true);
    std::vector<TrailRenderer*> trails = FindObjectsOfType<TrailRenderer>(true);
    ParticleBatch particles;
    TrailBatch trailBatch;
    EffectLighting lighting;
    auto frame = [&](double now) {
        vfx->Update();
        for (ParticleSystem* ps : systems)
            ps->Simulate(0.02f);
        for (TrailRenderer* t : trails)
            if (t->gameObject()->activeInHierarchy()) t->Advance(now);
        particles.Build(systems, {0, 5, -10}, Vector3::right(), Vector3::up(), lighting);
        trailBatch.Build(render->registry()->renderers(), {0, 5, -10}, lighting.base);
    };
    // Spinning on the spot: smoke, exhaust and four growing skid trails; a second for the pools to fill.
    for (int i = 0; i < 150; ++i) {
        car->RB()->SetAngularVelocity({0, 3.5f, 0});
        world.Step();
        render->Cull(); // a headless run culls nothing; the trails draw what a drawn frame would see
        frame(world.engine.time().time);
    }
    ASSERT_GT(particles.particleCount(), 0);
    ASSERT_GT(trailBatch.quadCount(), 0);
    long allocations = 0;
    for (int i = 0; i < 50; ++i) {
        car->RB()->SetAngularVelocity({0, 3.5f, 0});
        world.Step(); // the rest of the game may allocate; only the effects' frame is counted
        render->Cull();
        g_allocations = 0;
        g_counting = true;
        frame(world.engine.time().time);
        g_counting = false;
        allocations += g_allocations;
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace crumple::test
