#include "engine/input/InputSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace crumple {
namespace {

struct FrameClock {
    double now = 0.0; // the game time this frame's Update will read
    float realDelta = 0.0f;
    bool paused = false; // game time stands still this frame
};

FrameClock ReadClock() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return {};
    const TimeState& t = engine->time();
    return {t.time + t.deltaTime, t.unscaledDeltaTime, t.deltaTime <= 0.0f};
}

bool Bit(const std::bitset<kKeyCodeCount>& bits, KeyCode key) {
    int i = static_cast<int>(key);
    return i > 0 && i < kKeyCodeCount && bits[i];
}

} // namespace

InputSystem::InputSystem(InputOptions options) : options_(std::move(options)), sdl_(options_.openDevices) {
    devices_.SetMouseAsTouch(options_.mobile);
    if (!options_.bindingsPath.empty()) LoadBindings(options_.bindingsPath);
}

void InputSystem::Rumble(float low, float high, float seconds) {
    lastRumble_ = {low, high, seconds, lastRumble_.count + 1};
    sdl_.Rumble(low, high, seconds);
}

bool InputSystem::LoadBindings(const std::string& path) {
    std::optional<InputBindings> bindings = InputBindings::Load(path);
    if (!bindings) return false;
    fileBindings_ = *bindings;
    SetBindings(std::move(*bindings));
    return true;
}

void InputSystem::HandleSdlEvent(const SDL_Event& event) {
    sdl_.Handle(event, devices_);
}

void InputSystem::InstallScript(ScriptedInput script) {
    Engine* engine = Engine::TryCurrent();
    scriptOrigin_ = engine ? engine->time().time : 0.0;
    script_ = std::move(script);
}

bool InputSystem::LoadScript(const std::string& path) {
    auto script = ScriptedInput::Load(path);
    if (!script) return false;
    // A run that silently drops some of its inputs is not the run that was asked for.
    if (script->skipped()) {
        Log::Error("{0}: {1} of its events could not be used (above); the input script is refused", path,
                   script->skipped());
        return false;
    }
    Log::Info("Input: playing {0} ({1} events)", path, script->events().size());
    InstallScript(std::move(*script));
    return true;
}

void InputSystem::BeginFrame() {
    FrameClock clock = ReadClock();
    if (script_) script_->Play(clock.now - scriptOrigin_, devices_);
    frame_ = devices_.Sample();
    acceleration_ = PickAcceleration(clock.realDelta);
    // Smoothing runs on real time so menus keep responding while the game is paused.
    named_.Update(frame_, clock.realDelta);
    // While the game is paused no fixed step runs; presses made meanwhile (in a pause menu) must not
    // fire in the first step after it resumes.
    if (clock.paused) {
        ClearFixedEdges();
        return;
    }
    fixedDown_ |= frame_.down;
    fixedUp_ |= frame_.up;
    for (auto& [name, state] : named_.states()) {
        if (state.button.down) fixedButtonDown_.insert(name);
        if (state.button.up) fixedButtonUp_.insert(name);
    }
}

void InputSystem::FixedStep(float) {
    ClearFixedEdges();
}

void InputSystem::ClearFixedEdges() {
    fixedDown_.reset();
    fixedUp_.reset();
    fixedButtonDown_.clear();
    fixedButtonUp_.clear();
}

// A script's tilt wins over a real sensor, a sensor over the desktop emulation; without any of them the
// device has no accelerometer and reads zero.
Vector3 InputSystem::PickAcceleration(float dt) {
    if (frame_.scriptedAcceleration) return *frame_.scriptedAcceleration;
    if (frame_.sensorAcceleration) return *frame_.sensorAcceleration;
    if (!options_.mobile) return Vector3::zero();
    auto held = [&](KeyCode key) { return frame_.held[static_cast<int>(key)]; };
    return tilt_.Update(held(KeyCode::Keypad4) || held(KeyCode::LeftBracket),
                        held(KeyCode::Keypad6) || held(KeyCode::RightBracket), dt);
}

bool InputSystem::GetKey(KeyCode key) const {
    return Bit(frame_.held, key);
}

bool InputSystem::GetKeyDown(KeyCode key, bool inFixedStep) const {
    return Bit(inFixedStep ? fixedDown_ : frame_.down, key);
}

bool InputSystem::GetKeyUp(KeyCode key, bool inFixedStep) const {
    return Bit(inFixedStep ? fixedUp_ : frame_.up, key);
}

const NamedState* InputSystem::Named(std::string_view name) {
    if (const NamedState* state = named_.Find(name)) return state;
    // Reported once per name: a missing binding is read every frame and would flood the log.
    if (reportedUnknown_.insert(std::string(name)).second)
        Log::Error("Input axis or button \"{0}\" is not set up in the input bindings", name);
    return nullptr;
}

float InputSystem::GetAxis(std::string_view name, bool raw) {
    const NamedState* state = Named(name);
    if (!state) return 0.0f;
    return raw ? state->raw : state->value;
}

bool InputSystem::GetButton(std::string_view name) {
    const NamedState* state = Named(name);
    return state && state->button.held;
}

bool InputSystem::GetButtonDown(std::string_view name, bool inFixedStep) {
    const NamedState* state = Named(name);
    if (!state) return false;
    return inFixedStep ? fixedButtonDown_.count(name) > 0 : state->button.down;
}

bool InputSystem::GetButtonUp(std::string_view name, bool inFixedStep) {
    const NamedState* state = Named(name);
    if (!state) return false;
    return inFixedStep ? fixedButtonUp_.count(name) > 0 : state->button.up;
}

} // namespace crumple
