// The race on ai_track with N AI cars (the scene's own three, more spawned on the grid behind them), once
// they are spread round the circuit:
//  - BM_AITrackStep/N: one whole fixed-frame step (drivers, cars, wheels, physics, the rest);
//  - BM_AIStep/N: the N race drivers' own physics step alone (progress, look-ahead route lookups, pedals,
//    steering, offsets and their obstacle rays at the rays' own intervals), timed inside the same run;
//  - BM_AIRays/N: the five obstacle rays of every driver cast at once (what a driver casts at most in one
//    step; at the default intervals a step casts about a fifth of a ray per driver);
//  - BM_AIRouteLookup: one route point query on the 2 km circuit.
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/TestScenes/AIRaceSetup.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace crumple;

namespace {

constexpr float kFrame = 0.02f;
constexpr float kSpreadSeconds = 20.0f; // the grid strung out round the circuit

struct Race {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    std::vector<RaceAIControl*> drivers;

    explicit Race(int cars) {
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        SceneManager::Get().OpenNow("ai_track");
        for (const char* other : {"Drift", "Pursuit", "Player Sedan"})
            if (GameObject* go = engine.activeScene().Find(other)) DestroyImmediate(go);
        std::string error;
        AIRaceSetup::SetRaceCars(cars, 0, error);
        for (int i = 0; i < static_cast<int>(kSpreadSeconds / kFrame); ++i)
            engine.Step(kFrame);
        drivers = FindObjectsOfType<RaceAIControl>();
    }
};

void BM_AITrackStep(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    for (auto _ : state)
        race.engine.Step(kFrame);
    state.counters["cars"] = static_cast<double>(race.drivers.size());
}
BENCHMARK(BM_AITrackStep)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_AIStep(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    // The engine steps the race with the drivers switched off; their steps run here, timed alone, and their
    // cars still read what they decided.
    for (RaceAIControl* d : race.drivers)
        d->SetEnabled(false);
    for (auto _ : state) {
        race.engine.Step(kFrame);
        auto start = std::chrono::steady_clock::now();
        for (RaceAIControl* d : race.drivers)
            d->FixedUpdate();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["cars"] = static_cast<double>(race.drivers.size());
}
BENCHMARK(BM_AIStep)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AIRays(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    const int mask = race.drivers.empty() ? 0 : race.drivers.front()->AiDetectionMask();
    for (auto _ : state) {
        int hits = 0;
        for (RaceAIControl* d : race.drivers) {
            const Transform& car = *d->transform();
            for (const Vector3& p : d->MainHitPoints())
                hits += Physics::Raycast(car.TransformPoint(p), car.forward(), 15.0f, mask);
            for (const Vector3& p : d->AdditionalHitPoints())
                hits += Physics::Raycast(car.TransformPoint(p), car.forward(), 19.0f, mask);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["rays"] = static_cast<double>(race.drivers.size() * 5);
}
BENCHMARK(BM_AIRays)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_AIRouteLookup(benchmark::State& state) {
    Race race(1);
    AIPath* route = race.drivers.front()->Path();
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(route->GetRoutePoint(d));
        d += 7.3f;
    }
}
BENCHMARK(BM_AIRouteLookup);

} // namespace
