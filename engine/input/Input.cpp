/*
 * Gives game code static access to input by forwarding each query to the current engine's
 * InputSystem. Key names and mouse button numbers are first turned into a KeyCode and then share
 * the KeyCode overloads. No input state is held here, and without an engine or input system the
 * queries answer with false, zero or an empty touch.
 */
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"

namespace crumple {
namespace {

// Looked up anew on each call, so no pointer outlives the engine it came from. The result may be
// null and callers must test it.
InputSystem* System() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetSystem<InputSystem>() : nullptr;
}

// An unknown name is logged on each call, so polling a misspelt key every frame logs every frame.
// The query then goes on with None.
KeyCode Named(std::string_view name) {
    if (auto key = KeyCodeFromName(name)) return *key;
    Log::Error("Input: unknown key \"{0}\"", name);
    return KeyCode::None;
}

} // namespace

bool Input::GetKey(KeyCode key) {
    InputSystem* s = System();
    return s && s->GetKey(key);
}

bool Input::GetKeyDown(KeyCode key) {
    InputSystem* s = System();
    // Presses and releases pass along whether a fixed step is running, so the system can tell the
    // two kinds of caller apart. Held-state queries such as GetKey need no such flag.
    return s && s->GetKeyDown(key, Time::inFixedTimeStep());
}

bool Input::GetKeyUp(KeyCode key) {
    InputSystem* s = System();
    return s && s->GetKeyUp(key, Time::inFixedTimeStep());
}

bool Input::GetKey(std::string_view name) {
    return GetKey(Named(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(Named(name));
}
bool Input::GetKeyUp(std::string_view name) {
    return GetKeyUp(Named(name));
}

float Input::GetAxis(std::string_view name) {
    InputSystem* s = System();
    // The flag is the only difference from GetAxisRaw, which passes true.
    return s ? s->GetAxis(name, false) : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    InputSystem* s = System();
    return s ? s->GetAxis(name, true) : 0.0f;
}

bool Input::GetButton(std::string_view name) {
    InputSystem* s = System();
    return s && s->GetButton(name);
}

bool Input::GetButtonDown(std::string_view name) {
    InputSystem* s = System();
    return s && s->GetButtonDown(name, Time::inFixedTimeStep());
}

bool Input::GetButtonUp(std::string_view name) {
    InputSystem* s = System();
    return s && s->GetButtonUp(name, Time::inFixedTimeStep());
}

bool Input::GetMouseButton(int button) {
    // Mouse buttons are ordinary key codes here, so they follow the same path as keyboard keys.
    return GetKey(MouseButtonKey(button));
}
bool Input::GetMouseButtonDown(int button) {
    return GetKeyDown(MouseButtonKey(button));
}
bool Input::GetMouseButtonUp(int button) {
    return GetKeyUp(MouseButtonKey(button));
}

Vector3 Input::mousePosition() {
    InputSystem* s = System();
    if (!s) return Vector3::zero();
    Vector2 p = s->mousePosition();
    // The position is two-dimensional, so z is always 0.
    return {p.x, p.y, 0.0f};
}

Vector2 Input::mouseScrollDelta() {
    InputSystem* s = System();
    return s ? s->mouseScrollDelta() : Vector2::zero();
}

int Input::touchCount() {
    InputSystem* s = System();
    return s ? static_cast<int>(s->touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
    InputSystem* s = System();
    // Valid indexes run from 0 to touchCount() - 1. Without an input system the count is 0, so any
    // index is logged and gives a default Touch.
    if (s && index >= 0 && index < static_cast<int>(s->touches().size())) return s->touches()[index];
    Log::Error("Input: GetTouch({0}) outside the {1} touches of this frame", index, touchCount());
    return Touch{};
}

Vector3 Input::acceleration() {
    InputSystem* s = System();
    return s ? s->acceleration() : Vector3::zero();
}

bool Input::anyKey() {
    InputSystem* s = System();
    return s && s->anyKey();
}

bool Input::anyKeyDown() {
    InputSystem* s = System();
    return s && s->anyKeyDown();
}

bool Input::IsPointerOverUIObject() {
    InputSystem* s = System();
    if (!s) return false;
    // The first touch takes precedence over the mouse; the mouse position is used only when there
    // are no touches. Use the overload below to test another finger.
    Vector2 at = s->touches().empty() ? s->mousePosition() : s->touches().front().position;
    return s->IsPointerOverUIObject(at);
}

bool Input::IsPointerOverUIObject(Vector2 position) {
    InputSystem* s = System();
    return s && s->IsPointerOverUIObject(position);
}

} // namespace crumple
