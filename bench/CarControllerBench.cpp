// The sedan on the proving ground, cruising in a gentle slalom:
//  - BM_SedanFrame: one whole fixed-frame step of the scene (car controller, wheels, physics, the rest);
//  - BM_CarControllerStep: the car controller's own physics step alone (engine, gearbox, brakes, steering),
//    the part this component adds on top of the wheels and the physics world.
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/DriveScript.h"
#include "game/RunHarness/ScriptedCarControl.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <benchmark/benchmark.h>
#include <memory>

using namespace crumple;

namespace {

constexpr float kFrame = 0.02f;

struct Sedan {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    CarController* car = nullptr;

    Sedan() {
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        SceneManager::Get().OpenNow("proving_ground");
        car = Autopilot::PlayerCar();
        std::string error;
        auto script = DriveScript::Parse(R"({"timeline": [{"t": 0, "Acceleration": 0.6},
            {"t": 4, "Horizontal": 0.3}, {"t": 5, "Horizontal": -0.3}, {"t": 6, "Horizontal": 0.3}]})",
                                         "bench", error);
        auto* control = car->gameObject()->AddComponent<ScriptedCarControl>();
        control->SetScript(std::move(*script));
        car->SetCarControl(control);
        for (int i = 0; i < 250; ++i)
            engine.Step(kFrame); // up to speed, in the slalom
    }
};

void BM_SedanFrame(benchmark::State& state) {
    Sedan sedan;
    for (auto _ : state)
        sedan.engine.Step(kFrame);
}
BENCHMARK(BM_SedanFrame);

void BM_CarControllerStep(benchmark::State& state) {
    Sedan sedan;
    for (auto _ : state)
        sedan.car->FixedUpdate();
}
BENCHMARK(BM_CarControllerStep);

} // namespace
