// BM_WorldStepCars/<n>: one fixed physics step with n four-wheel chassis cruising at about 10 m/s on a flat
// ground plane (5 m apart, all awake). BM_WorldStepCarsGameSubsteps/<n>: the same with the sub-step
// configuration the game's wheels ask for (100 below 40 m/s, 20 above).
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "tests/engine/physics/WheelChassis.h"
#include <benchmark/benchmark.h>
#include <vector>

using namespace crumple;
using crumple::test::WheelChassis;

namespace {

constexpr float kDt = 0.02f;

void RunCars(benchmark::State& state, int below, int above) {
    Engine engine;
    PhysicsWorld* world = engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.activeScene().CreateGameObject("Ground")->AddComponent<PlaneCollider>();
    const int n = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    std::vector<WheelChassis> cars;
    for (int i = 0; i < n; ++i) {
        Vector3 at(static_cast<float>(i % side) * 5.0f, 0, static_cast<float>(i / side) * 8.0f);
        cars.push_back(WheelChassis::Build(engine.activeScene(), at));
        cars.back().wheels[0]->ConfigureVehicleSubsteps(40.0f, below, above);
    }
    for (int i = 0; i < 50; ++i)
        engine.Step(kDt);
    for (WheelChassis& c : cars)
        c.body->SetVelocity(Vector3(0, 0, 10));
    auto cruise = [&] {
        // Hold about 10 m/s so the cars stay awake and the step stays the same.
        for (WheelChassis& c : cars)
            c.SetMotor((10.0f - c.body->velocity().z) * 200.0f, false, true);
    };
    for (int i = 0; i < 10; ++i) {
        cruise();
        world->FixedStep(kDt);
    }
    for (auto _ : state) {
        cruise();
        world->FixedStep(kDt);
    }
    state.counters["cars"] = n;
}

void BM_WorldStepCars(benchmark::State& state) {
    RunCars(state, 5, 5);
}
BENCHMARK(BM_WorldStepCars)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WorldStepCarsGameSubsteps(benchmark::State& state) {
    RunCars(state, 100, 20);
}
BENCHMARK(BM_WorldStepCarsGameSubsteps)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
