/*
 * Puts an InputSystem and a UISystem into one Engine, so that a test can place canvases and
 * buttons in the active scene and work them through made-up device state. The mouse and key
 * helpers write to the input devices, and the engine's frames carry that state on. Click and Key
 * step the engine after each change of state, while MouseTo and MouseButton leave the stepping to
 * the caller.
 */
#pragma once
// A running engine with input and UI systems at a fixed screen size, stepped by hand, and helpers that
// build canvases and elements in code.
#include "engine/input/InputSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include <memory>

namespace crumple::testing {

class UITestRig {
public:
    explicit UITestRig(Vector2 screen = {1920, 1080}, bool mobile = false)
        : input(engine.AddSystem(std::make_unique<InputSystem>(InputOptions{mobile, false, ""}))),
          ui(engine.AddSystem(std::make_unique<UISystem>())) {
        ui->SetScreenSize(screen);
    }

    void Step(float dt = 1.0f / 60.0f) { engine.Step(dt); }

    Canvas* MakeCanvas(const std::string& name = "Canvas") {
        GameObject* o = engine.activeScene().CreateGameObject(name);
        o->AddComponent<RectTransform>();
        return o->AddComponent<Canvas>();
    }
    // An element inside `parent` with the given anchors, pivot, position and size.
    RectTransform* MakeRect(Component* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                            Vector2 pivot, Vector2 position, Vector2 size) {
        return RectTransform::Create(engine.activeScene(), name, parent->transform(), anchorMin, anchorMax,
                                     position, size, pivot);
    }
    // With both anchors at {0, 0} the size stays fixed, and the middle pivot makes `centre` the
    // button's midpoint.
    Button* MakeButton(Component* parent, const std::string& name, Vector2 centre, Vector2 size = {200, 80}) {
        RectTransform* rt = MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }

    // The delta is worked out before MoveMouse runs, so it is measured from the old position: from
    // {100, 100} to {130, 90} it is {30, -10}.
    void MouseTo(Vector2 p) { input->devices().MoveMouse(p, p - input->devices().mousePosition()); }
    void MouseButton(bool down) { input->devices().SetMouseButton(0, down); }
    void Click(Vector2 p) {
        MouseTo(p);
        Step();
        MouseButton(true);
        Step();
        MouseButton(false);
        Step();
    }
    static TouchTracker::Source Finger(int n) { return {InputDevices::kScriptTouchDevice, n}; }
    void Key(KeyCode key) {
        input->devices().SetKey(key, true);
        Step();
        input->devices().SetKey(key, false);
        Step();
    }

    // Must stay declared before input and ui: members are initialised in this order, and both
    // pointers come from engine.AddSystem.
    Engine engine;
    InputSystem* input;
    UISystem* ui;
};

} // namespace crumple::testing
