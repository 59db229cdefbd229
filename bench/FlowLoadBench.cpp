// Opening the game's scenes as a player does: from the request to the end of the first frame of the new
// scene (read the file, build its objects and templates, wake them, run Start and one frame), with the
// game's systems in headless form. Cold: a fresh asset database each time, so templates and meshes are read
// again, as on the first visit; warm: the same database, as on a restart of the level. The title screen is
// the reference; a level should open within 0.2 s, else it needs a loading screen.
#include "bench/GameSystems.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/GlBackend.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>

namespace crumple {
namespace {

void OpenAndRunOneFrame(Engine& engine, int buildIndex) {
    SceneManager::Get().OpenNow(buildIndex);
    engine.Step(1.0f / 60.0f);
}

void BM_OpenSceneCold(benchmark::State& state) {
    int index = static_cast<int>(state.range(0));
    Log::SetStderrEnabled(false);
    KeyValueStore::OpenShared(std::filesystem::temp_directory_path() / "crumple-bench-prefs.json");
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<AssetDatabase>(kAssets);
        auto engine = std::make_unique<Engine>();
        AddGameSystems(*engine);
        state.ResumeTiming();
        OpenAndRunOneFrame(*engine, index);
        state.PauseTiming();
        engine.reset();
        db.reset();
        state.ResumeTiming();
    }
    Log::SetStderrEnabled(true);
}

void BM_OpenSceneWarm(benchmark::State& state) {
    int index = static_cast<int>(state.range(0));
    Log::SetStderrEnabled(false);
    KeyValueStore::OpenShared(std::filesystem::temp_directory_path() / "crumple-bench-prefs.json");
    AssetDatabase db(kAssets);
    Engine engine;
    AddGameSystems(engine);
    OpenAndRunOneFrame(engine, index);
    for (auto _ : state)
        OpenAndRunOneFrame(engine, index);
    Log::SetStderrEnabled(true);
}

// Opening a level from the title in one GL context, as the game does (offscreen): the scene read, woken and
// started, and its first frame drawn. The first iteration is the first visit (mesh uploads, the lit shaders
// built on first use); the median is a revisit. Counters split the time into the open and the first frame,
// with a later frame beside it.
void BM_OpenSceneDrawn(benchmark::State& state) {
    int index = static_cast<int>(state.range(0));
    Log::SetStderrEnabled(false);
    KeyValueStore::OpenShared(std::filesystem::temp_directory_path() / "crumple-bench-prefs.json");
    WindowOptions window;
    window.hidden = true;
    window.vsync = false;
    window.msaaSamples = 0;
    AssetDatabase db(kAssets);
    Engine engine;
    auto gl = GlBackend::Create(window);
    if (!gl) {
        state.SkipWithError("no GL context here (set SDL_VIDEODRIVER=offscreen)");
        Log::SetStderrEnabled(true);
        return;
    }
    AddGameSystems(engine, std::move(gl));
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double open = 0.0, first = 0.0, next = 0.0, firstVisit = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenAndRunOneFrame(engine, 0);
        state.ResumeTiming();
        auto start = Clock::now();
        SceneManager::Get().OpenNow(index);
        auto opened = Clock::now();
        engine.Step(1.0f / 60.0f);
        auto drawn = Clock::now();
        state.PauseTiming();
        engine.Step(1.0f / 60.0f);
        auto later = Clock::now();
        state.ResumeTiming();
        if (firstVisit < 0.0) firstVisit = ms(start, drawn);
        open += ms(start, opened);
        first += ms(opened, drawn);
        next += ms(drawn, later);
    }
    double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["first_visit_ms"] = firstVisit;
    state.counters["open_ms"] = open / n;
    state.counters["first_frame_ms"] = first / n;
    state.counters["next_frame_ms"] = next / n;
    Log::SetStderrEnabled(true);
}

// 0 title, 1 map, 5 the longest list, 6 Crash 1, 10 Pursuit 1, 12 Race 1, 15 Ramp 1.
BENCHMARK(BM_OpenSceneCold)
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->Arg(6)
    ->Arg(10)
    ->Arg(12)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSceneDrawn)
    ->Arg(1)
    ->Arg(6)
    ->Arg(10)
    ->Arg(12)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_OpenSceneWarm)->Arg(0)->Arg(6)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace crumple
