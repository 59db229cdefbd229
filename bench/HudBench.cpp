// The dashboard and the mobile controls for one frame: the dashboard's update from the car's readings,
// the touch schemes' frame work, and the layout and batching of every canvas (HUD, touch controls, pause
// screen) into the overlay. Reported with its quads and GL draw calls. The reference beside it appends the
// same number of plain quads to an overlay batch: the floor any UI would pay to hand its quads over.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/OverlayBatch.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/UI/CarStateUI.h"
#include "game/Scripts/UI/Mobile/MobileUI.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace crumple;

namespace {

struct HudRig {
    HudRig() : assets(CRUMPLE_SOURCE_DIR "/assets") {
        prefs = std::filesystem::temp_directory_path() / ("crumple-hudbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(prefs);
        KeyValueStore::OpenShared(prefs / KeyValueStore::kFileName);
        KeyValueStore::Shared().SetInt(MobileUI::kSchemeKey, 1); // the steering wheel: the busiest scheme
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options{true, false, CRUMPLE_SOURCE_DIR "/assets/input/bindings.json"};
        engine.AddSystem(std::make_unique<InputSystem>(options));
        ui = engine.AddSystem(std::make_unique<UISystem>());
        ui->SetScreenSize({2340, 1080});
        GameObject* car = Instantiate(*assets.LoadTemplate("templates/vehicles/sedan.json"));
        player = Instantiate(*assets.LoadTemplate("templates/PlayerController_ForMobile.json"))->GetComponent<PlayerController>();
        engine.Step(1.0f / 60.0f);
        player->Initialize(car->GetComponent<CarController>());
        engine.Step(1.0f / 60.0f);
        hud = player->GetComponentInChildren<CarStateUI>();
    }
    ~HudRig() {
        std::error_code ignored;
        std::filesystem::remove_all(prefs, ignored);
    }
    std::filesystem::path prefs;
    AssetDatabase assets;
    Engine engine;
    UISystem* ui = nullptr;
    PlayerController* player = nullptr;
    CarStateUI* hud = nullptr;
};

void BM_HudFrame(benchmark::State& state) {
    HudRig rig;
    if (!rig.hud) {
        state.SkipWithError("no dashboard on the mobile player");
        return;
    }
    // The touch controls' own per-frame work (wheel, tilt, drawer); the dashboard is driven by Show.
    std::vector<Behaviour*> controls;
    for (Behaviour* b : rig.player->GetComponentsInChildren<Behaviour>())
        if (b->GetComponentInParent<MobileUI>()) controls.push_back(b);
    OverlayBatch batch;
    CarStateUI::Readings r;
    r.isCar = true;
    r.maxRpm = 7000;
    r.cutOffRpm = 6800;
    r.enableTurbo = r.enableBoost = true;
    r.boostCapacity = 2;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        r.speedInHour = static_cast<float>(frame % 250);
        r.engineRpm = static_cast<float>(1000 + frame * 37 % 6000);
        r.gear = 1 + frame / 60 % 5;
        r.turbo = (frame % 100) / 100.0f;
        r.boost = (frame % 200) / 100.0f;
        r.handBrake = frame % 90 < 10;
        rig.hud->Show(r, 1.0f / 60.0f);
        for (Behaviour* b : controls)
            if (b->isActiveAndEnabled()) b->Update();
        batch.Clear();
        rig.ui->Batch(batch);
        benchmark::DoNotOptimize(batch.quads().data());
    }
    state.counters["quads"] = static_cast<double>(batch.quads().size());
    state.counters["draw_calls"] = batch.drawCalls();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_HudFrameReferenceQuads(benchmark::State& state) {
    HudRig rig;
    OverlayBatch probe;
    rig.ui->Batch(probe);
    size_t quads = probe.quads().size();
    OverlayBatch batch;
    for (auto _ : state) {
        batch.Clear();
        for (size_t i = 0; i < quads; ++i)
            batch.Add(Rect(float(i % 100), float(i / 100), 10, 10), Color::white(), probe.quads()[0].texture);
        benchmark::DoNotOptimize(batch.quads().data());
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_HudFrameReferenceQuads)->Unit(benchmark::kMicrosecond);

} // namespace
