// Rendering costs: frustum culling of many renderers against two cameras (ns per renderer), and the GL
// frame time of the test scene at 1280x720 (reference only: on CI this is Mesa's software rasteriser).
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/GlBackend.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/TestScenes/TestScene.h"
#include <benchmark/benchmark.h>

using namespace crumple;

namespace {

void BM_CullTwoCameras(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.activeScene();
    MeshPtr box = MeshFactory::Box({1, 1, 1});
    std::vector<Renderer*> renderers;
    const int count = static_cast<int>(state.range(0));
    // A 100 m x 100 m field of boxes around two cameras looking opposite ways: about half are seen.
    for (int i = 0; i < count; ++i) {
        GameObject* o = scene.CreateGameObject("r");
        o->transform()->SetPosition({(i % 100) * 2.0f - 100.0f, 0.5f, (i / 100 % 100) * 2.0f - 100.0f});
        o->AddComponent<MeshFilter>(box);
        renderers.push_back(o->AddComponent<MeshRenderer>());
    }
    std::vector<Camera*> cameras;
    for (Vector3 dir : {Vector3::forward(), Vector3::right()}) {
        GameObject* c = scene.CreateGameObject("cam");
        c->transform()->SetPosition({0, 2, 0});
        c->transform()->SetForward(dir);
        cameras.push_back(c->AddComponent<Camera>());
    }
    for (auto _ : state) {
        Culling::Run(renderers, cameras);
        benchmark::DoNotOptimize(renderers.front()->isVisible());
    }
    state.counters["ns_per_renderer"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CullTwoCameras)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TestSceneFrame1280x720(benchmark::State& state) {
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = static_cast<int>(state.range(0));
    auto gl = GlBackend::Create(options);
    if (!gl) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine engine;
    engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
    TestScene::Build(engine.activeScene());
    engine.Step(1.0f / 60.0f);
    for (auto _ : state) {
        engine.Step(1.0f / 60.0f);
        glFinish(); // count the GPU's work, not just the submission
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TestSceneFrame1280x720)
    ->ArgName("msaa")
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace
