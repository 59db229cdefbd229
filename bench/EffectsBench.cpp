// Effect costs. BM_EffectsFrame/20: twenty sedans spinning on the proving ground's surfaces (asphalt,
// grass, sand, gravel, dirt, desert) with every effect on; one frame of the effects' own work — the
// wheel effects and exhaust of every car, the particle and trail updates, and the batching for one
// camera — on one core, no GL (the physics step between frames is not timed). Counters: particles alive and
// the draw calls the batches need. BM_ProvingGroundFrame1280x720: the whole frame with the GL back-end by day
// and at night (all lamps on), side by side, so the ratio night/day is read off one run.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/ParticleBatch.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailBatch.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarVFX.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace crumple;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Where the cars spin: three on each surface patch (x = 60) and the rest on the asphalt straight.
Vector3 SpinSpot(int i) {
    if (i < 15) return {48.0f + (i % 3) * 12.0f, 0.05f, 60.0f + (i / 3) * 45.0f};
    return {-10.0f + (i - 15) * 5.0f, 0.05f, 400.0f + (i - 15) * 9.0f};
}

void BM_EffectsFrame(benchmark::State& state) {
    QualitySettings::SetQualityLevel(QualitySettings::kHigh); // every particle emitted
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    auto* render = engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    if (!SceneManager::Get().OpenNow("proving_ground")) {
        state.SkipWithError("proving_ground does not load");
        return;
    }
    GameObject* prefab = assets.LoadTemplate("templates/vehicles/sedan.json");
    const int cars = static_cast<int>(state.range(0));
    std::vector<CarController*> spinning;
    for (int i = 0; i < cars; ++i)
        spinning.push_back(Instantiate(*prefab, SpinSpot(i), Quaternion::Euler(0, i * 37.0f, 0))
                               ->GetComponent<CarController>());
    GameObject* camObject = engine.activeScene().CreateGameObject("BenchCamera");
    camObject->transform()->SetPosition({30, 40, 150});
    camObject->transform()->SetRotation(Quaternion::Euler(60, 90, 0));
    Camera* camera = camObject->AddComponent<Camera>();
    camera->farClipPlane = 2000.0f;
    // Four seconds of spinning fill the particle pools and the trails.
    for (int f = 0; f < 240; ++f) {
        for (CarController* car : spinning)
            car->RB()->SetAngularVelocity({0, 3.5f, 0});
        engine.Step(kFrame);
    }
    std::vector<VehicleVFX*> effects;
    for (CarController* car : spinning)
        effects.push_back(car->GetComponentInChildren<CarVFX>());
    const auto& registry = *render->registry();
    std::vector<ParticleSystem*> systems = registry.particleSystems();
    std::vector<TrailRenderer*> trails;
    for (Renderer* r : registry.renderers())
        if (auto* t = dynamic_cast<TrailRenderer*>(r)) trails.push_back(t);
    for (TrailRenderer* t : FindObjectsOfType<TrailRenderer>(true))
        if (std::find(trails.begin(), trails.end(), t) == trails.end()) trails.push_back(t);
    // The frame's effect work is called by hand below, so the engine's own frame leaves it out.
    for (VehicleVFX* vfx : effects)
        vfx->SetEnabled(false);
    for (ParticleSystem* ps : systems)
        ps->SetEnabled(false);
    for (TrailRenderer* t : trails)
        t->SetEnabled(false);
    ParticleBatch particles;
    TrailBatch trailBatch;
    EffectLighting lighting;
    Transform* ct = camera->transform();
    auto live = [](const Component* c) { return c->gameObject()->activeInHierarchy(); };
    for (auto _ : state) {
        // The cars keep spinning (physics and the rest of the frame, not timed), so trails grow and fade.
        state.PauseTiming();
        for (CarController* car : spinning)
            car->RB()->SetAngularVelocity({0, 3.5f, 0});
        engine.Step(kFrame);
        state.ResumeTiming();
        for (VehicleVFX* vfx : effects)
            vfx->Update();
        for (ParticleSystem* ps : systems)
            if (live(ps)) ps->Simulate(kFrame);
        double now = engine.time().time;
        for (TrailRenderer* t : trails)
            if (live(t)) t->Advance(now);
        particles.Build(systems, ct->position(), ct->right(), ct->up(), lighting);
        trailBatch.Clear();
        for (TrailRenderer* t : trails)
            if (live(t)) trailBatch.Add(*t, ct->position(), lighting.base);
        benchmark::DoNotOptimize(particles.vertices().data());
        benchmark::DoNotOptimize(trailBatch.vertices().data());
    }
    QualitySettings::SetQualityLevel(QualitySettings::kDefaultLevel);
    state.counters["particles"] = particles.particleCount();
    state.counters["trails"] = trailBatch.trailCount();
    state.counters["trail_quads"] = trailBatch.quadCount();
    state.counters["draw_calls"] =
        static_cast<double>(particles.batches().size()) + (trailBatch.quadCount() > 0 ? 1.0 : 0.0);
}
BENCHMARK(BM_EffectsFrame)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ProvingGroundFrame1280x720(benchmark::State& state) {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    auto gl = GlBackend::Create(options);
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    GlBackend* backend = gl.get();
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
    bool night = state.range(0) == 1;
    if (!SceneManager::Get().OpenNow(night ? "proving_ground_night" : "proving_ground")) {
        state.SkipWithError("the scene does not load");
        return;
    }
    for (int f = 0; f < 30; ++f)
        engine.Step(kFrame);
    // Every lamp of the sedan on, by day as well, so the two runs differ only in the lighting preset.
    for (CarLighting* lighting : FindObjectsOfType<CarLighting>()) {
        lighting->SwitchMainLights();
        lighting->SetActiveBrake(true);
        lighting->SetActiveReverse(true);
        lighting->TurnsEnable(TurnsStates::Alarm);
    }
    for (int f = 0; f < 30; ++f)
        engine.Step(kFrame);
    for (auto _ : state) {
        engine.Step(kFrame);
        backend->WaitForGpu();
    }
    state.counters["draw_calls"] = backend->lastStats().drawCalls;
}
BENCHMARK(BM_ProvingGroundFrame1280x720)
    ->ArgName("night")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace
