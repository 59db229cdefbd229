// The player loop: its dispatch cost over N live behaviours (ns per component per frame), and the real
// headless frame of whole levels with every system the game runs (BM_PlayerLoop: microseconds per 20 ms
// frame, and how many times faster than real time that is).
#include "bench/GameSystems.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/ScriptedSession.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <optional>
#include <string>

using namespace crumple;

namespace {

class Counter : public Behaviour {
    CRUMPLE_COMPONENT(Counter)
public:
    void FixedUpdate() override { ++fixedCalls; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
    long fixedCalls = 0, updates = 0, lateUpdates = 0;
};

void BM_PlayerLoopDispatch(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        engine.activeScene().CreateGameObject("c")->AddComponent<Counter>();
    engine.Step(0.02f);
    for (auto _ : state)
        engine.Step(0.02f); // one fixed step, one update, one late update per frame
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerLoopDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

constexpr float kFrameSeconds = 0.02f; // the fixed frame of the headless game: one physics step each
constexpr int kWarmUpFrames = 250;     // 5 s: past the start, a race's countdown and the first gear changes

// As `crumple --headless --fixed-frame 0.02 --scene <scene>` runs it: the proving ground under a drive
// script, a race with its AI rivals and the autopilot at the player's wheel.
void BM_PlayerLoop(benchmark::State& state, const char* scene, bool autopilot) {
    Log::SetStderrEnabled(false);
    KeyValueStore::OpenShared(std::filesystem::temp_directory_path() / "crumple-bench-prefs.json");
    AssetDatabase db(kAssets);
    Engine engine;
    AddGameSystems(engine);
    if (!SceneManager::Get().OpenStartScene(scene)) {
        Log::SetStderrEnabled(true);
        state.SkipWithError("the scene did not open");
        return;
    }
    std::optional<std::string> drive;
    if (!autopilot) drive = std::string(CRUMPLE_SOURCE_DIR) + "/tests/fixtures/drive/full_throttle.json";
    auto* session = engine.AddSystem(std::make_unique<ScriptedSession>(drive, std::nullopt));
    std::string error;
    if (!session->Install(error)) {
        Log::SetStderrEnabled(true);
        state.SkipWithError(error.c_str());
        return;
    }
    if (autopilot) engine.activeScene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
    for (int i = 0; i < kWarmUpFrames; ++i)
        engine.Step(kFrameSeconds);
    for (auto _ : state)
        engine.Step(kFrameSeconds);
    state.counters["real_time_multiple"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameSeconds, benchmark::Counter::kIsRate);
    Log::SetStderrEnabled(true);
}
BENCHMARK_CAPTURE(BM_PlayerLoop, proving_ground, "proving_ground", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlayerLoop, race1, "12", true)->Unit(benchmark::kMicrosecond);

} // namespace
