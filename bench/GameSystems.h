#pragma once
// The game's systems in the form the headless game runs them (no devices, null audio, headless renderer
// unless a GL back-end is given), for benchmarks that run real scenes.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UISystem.h"
#include <memory>
#include <string>

namespace crumple {

inline const char* kAssets = CRUMPLE_SOURCE_DIR "/assets";

// With `gl` the frames are really drawn (offscreen); otherwise the headless renderer prepares nothing.
inline void AddGameSystems(Engine& engine, std::unique_ptr<RenderBackend> gl = nullptr) {
    InputOptions input;
    input.openDevices = false;
    input.bindingsPath = std::string(kAssets) + "/input/bindings.json";
    engine.AddSystem(std::make_unique<InputSystem>(input));
    engine.AddSystem(std::make_unique<UISystem>());
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.AddSystem(std::make_unique<LocalAdvertisingService>());
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    engine.AddSystem(
        std::make_unique<RenderSystem>(gl ? std::move(gl) : std::make_unique<HeadlessBackend>()));
}

} // namespace crumple
