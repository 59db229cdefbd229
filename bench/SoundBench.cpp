// The cost of sound with many cars on the proving ground, each rolling on part throttle:
//  - BM_SoundFrame/N: one frame's sound work for N sedans — every car's sound update (tyres, scrapes,
//    engine bands, turbo, boost, wind) and the mix that hands the voices out (null back-end). Goal: at most
//    0.5 ms for 20 cars (3 % of a 60 Hz frame).
//  - BM_LoopbackRender10s/N: ten seconds of those N cars' sound rendered by OpenAL Soft's loopback device,
//    as --record-audio does; "x_realtime" is how many times faster than real time (goal: 10 or more).
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarSFX.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace crumple;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Traffic {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    AudioSystem* audio = nullptr;
    std::vector<CarSFX*> sounds;

    Traffic(int cars, std::unique_ptr<AudioBackend> backend) {
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
        audio = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        SceneManager::Get().OpenNow("proving_ground");
        GameObject* sedan = AssetDatabase::Current().LoadTemplate("templates/vehicles/sedan.json");
        for (int i = 1; i < cars; ++i) // the scene has one
            Instantiate(*sedan, Vector3{-8.0f * i, 0.5f, 20.0f}, Quaternion::identity());
        engine.Step(kFrame);
        for (CarController* car : FindObjectsOfType<CarController>()) {
            auto* control = car->gameObject()->AddComponent<DirectCarControl>();
            control->values.Acceleration = 0.5f;
            car->SetCarControl(control);
            if (auto* sfx = dynamic_cast<CarSFX*>(car->VehicleSFX())) sounds.push_back(sfx);
        }
        for (int i = 0; i < 180; ++i)
            engine.Step(kFrame); // rolling, engines revving
    }
    void SoundFrame() {
        for (CarSFX* sfx : sounds)
            sfx->Update();
        audio->Mix(kFrame);
    }
};

void BM_SoundFrame(benchmark::State& state) {
    Traffic traffic(static_cast<int>(state.range(0)), std::make_unique<NullAudioBackend>());
    for (auto _ : state)
        traffic.SoundFrame();
    state.counters["cars"] = static_cast<double>(traffic.sounds.size());
    state.counters["playing"] = traffic.audio->audibleCount();
    state.counters["voiced"] = traffic.audio->voicedCount();
}
BENCHMARK(BM_SoundFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_LoopbackRender10s(benchmark::State& state) {
    std::string error;
    long frames = 0;
    auto backend = OpenAlBackend::OpenLoopback([&frames](const float*, long n) { frames += n; }, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    Traffic traffic(static_cast<int>(state.range(0)), std::move(backend));
    const int tenSeconds = static_cast<int>(10.0f / kFrame);
    for (auto _ : state)
        for (int i = 0; i < tenSeconds; ++i)
            traffic.audio->Mix(kFrame);
    // Seconds of sound per second of rendering: the "/s" reads as "times real time".
    state.counters["x_realtime"] = benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoopbackRender10s)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
