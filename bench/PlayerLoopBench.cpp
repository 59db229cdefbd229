// Player-loop dispatch cost: one frame over N live behaviours (ns per component per frame).
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include <benchmark/benchmark.h>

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
    for (int i = 0; i < count; ++i) engine.activeScene().CreateGameObject("c")->AddComponent<Counter>();
    engine.Step(0.02f);
    for (auto _ : state) engine.Step(0.02f); // one fixed step, one update, one late update per frame
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerLoopDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
