// The look at each quality level, side by side in one run: a whole frame of the proving ground (the
// player's chase view) and of the lit test scene at 1280x720 with the GL back-end, the GPU's work
// included. Counters: frames per second, draw calls and triangles of the last frame, objects drawn in
// instanced runs and objects left out by distance, so the ratios low : medium : high are read off one run.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/GlBackend.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace crumple;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScenes[] = {"proving_ground", "test_scene"};

void BM_LookFrame1280x720(benchmark::State& state) {
    const char* scene = kScenes[state.range(0)];
    int level = static_cast<int>(state.range(1));
    std::filesystem::path prefs =
        std::filesystem::temp_directory_path() / ("crumple-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(prefs);
    KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = 0; // the quality level decides
    auto gl = GlBackend::Create(options);
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    GlBackend* backend = gl.get();
    int before = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(level);
    {
        Engine engine;
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions input;
        input.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        engine.AddSystem(std::make_unique<InputSystem>(input));
        engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        if (!SceneManager::Get().OpenNow(scene)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        for (int f = 0; f < 30; ++f) // the car settles, the camera swings in behind it
            engine.Step(kFrame);
        for (auto _ : state) {
            engine.Step(kFrame);
            backend->WaitForGpu();
        }
        const GlBackend::Stats& s = backend->lastStats();
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["draw_calls"] = s.drawCalls;
        state.counters["triangles"] = s.triangles;
        state.counters["instanced"] = s.instancedDraws;
        state.counters["culled"] = s.culledByDistance;
    }
    QualitySettings::SetQualityLevel(before);
    std::filesystem::remove_all(prefs);
}
BENCHMARK(BM_LookFrame1280x720)
    ->ArgNames({"scene", "quality"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.5)
    ->UseRealTime();

} // namespace
