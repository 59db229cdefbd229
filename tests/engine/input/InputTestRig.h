#pragma once
// A running engine with an InputSystem, stepped by hand, for the input tests. The named axes and buttons
// come from the game's shipped bindings file unless the options name another.
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Engine.h"
#include <memory>

namespace crumple::testing {

class InputTestRig {
public:
    static constexpr const char* kShippedBindings = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";

    explicit InputTestRig(InputOptions options = {false, false, kShippedBindings})
        : input(engine.AddSystem(std::make_unique<InputSystem>(std::move(options)))) {}

    void Step(float dt = 0.02f) { engine.Step(dt); }
    void Press(KeyCode key) { input->devices().SetKey(key, true); }
    void Release(KeyCode key) { input->devices().SetKey(key, false); }

    Engine engine;
    InputSystem* input;
};

} // namespace crumple::testing
