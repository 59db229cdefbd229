// A pack of AI cars on ai_track as `crumple --headless --scene ai_track --ai-cars N` runs it: the real
// scene, every system the headless game runs, one 20 ms fixed frame per iteration once the pack has strung
// out. `per_car_step` is the frame's cost shared over every car in the scene (the pack and the scene's
// other cars); a pack that scales linearly keeps it flat from 5 to 40 cars.
#include "bench/GameSystems.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/TestScenes/AIRaceSetup.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

using namespace crumple;

namespace {

constexpr float kPackFrameSeconds = 0.02f; // the headless game's fixed frame
constexpr int kPackSpreadFrames = 500;     // 10 s: past the start, the grid strung out along the circuit

void BM_AIPack(benchmark::State& state) {
    Log::SetStderrEnabled(false);
    KeyValueStore::OpenShared(std::filesystem::temp_directory_path() / "crumple-bench-prefs.json");
    AssetDatabase db(kAssets);
    Engine engine;
    AddGameSystems(engine);
    std::string error;
    if (!SceneManager::Get().OpenStartScene("ai_track") ||
        !AIRaceSetup::SetRaceCars(static_cast<int>(state.range(0)), 0, error)) {
        Log::SetStderrEnabled(true);
        state.SkipWithError(error.empty() ? "ai_track did not open" : error.c_str());
        return;
    }
    for (int i = 0; i < kPackSpreadFrames; ++i)
        engine.Step(kPackFrameSeconds);
    const auto cars = static_cast<double>(FindObjectsOfType<CarController>().size());
    for (auto _ : state)
        engine.Step(kPackFrameSeconds);
    state.counters["cars"] = cars;
    state.counters["per_car_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * cars,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Log::SetStderrEnabled(true);
}
BENCHMARK(BM_AIPack)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
