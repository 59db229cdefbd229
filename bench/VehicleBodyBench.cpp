// Cost of the vehicle body and wheel logic per physics step, against the same vehicle stepped with the
// game components switched off (physics only), and of the cached surface lookup every grounded wheel makes.
#include "tests/fixtures/VehicleTestWorld.h"
#include <benchmark/benchmark.h>

namespace crumple {
namespace {

void RollingVehicle(benchmark::State& state, bool withGameLogic) {
    test::VehicleTestWorld world;
    VehicleController* vehicle = world.StandardVehicle();
    world.Run(1.0f);
    vehicle->RB()->SetVelocity({0, 0, 10});
    if (!withGameLogic) {
        vehicle->SetEnabled(false);
        for (Wheel* wheel : test::VehicleTestWorld::WheelsOf(vehicle))
            wheel->SetEnabled(false);
    }
    int steps = 0;
    for (auto _ : state) {
        world.engine.Step(test::VehicleTestWorld::Step);
        // Keep it on the pad: back to the start every few seconds.
        if (++steps % 100 == 0) {
            vehicle->transform()->SetPosition({0, vehicle->transform()->position().y, -10});
            vehicle->RB()->SetVelocity({0, 0, 10});
        }
    }
    state.SetLabel(withGameLogic ? "vehicle + 4 wheels" : "physics only (reference)");
}

void BM_VehicleStepWithGameLogic(benchmark::State& state) {
    RollingVehicle(state, true);
}
void BM_VehicleStepPhysicsOnly(benchmark::State& state) {
    RollingVehicle(state, false);
}
BENCHMARK(BM_VehicleStepWithGameLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleStepPhysicsOnly)->Unit(benchmark::kMicrosecond);

void BM_GroundEntityCachedLookup(benchmark::State& state) {
    test::VehicleTestWorld world;
    world.MakeGroundDetection({test::VehicleTestWorld::Surface(GroundType::Asphalt, 1.0f)});
    std::vector<GameObject*> grounds;
    for (int i = 0; i < 64; ++i)
        grounds.push_back(world.Pad("Pad", {i * 20.0f, 0, 0}, {10, 10}, GroundType::Sand));
    size_t i = 0;
    for (auto _ : state) {
        IGroundEntity* entity = GroundDetection::GetGroundEntity(grounds[i++ % grounds.size()]);
        benchmark::DoNotOptimize(entity->GetGroundConfig({}));
    }
}
BENCHMARK(BM_GroundEntityCachedLookup);

} // namespace
} // namespace crumple
