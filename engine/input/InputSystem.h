#pragma once
// The input subsystem of the running engine. Back-ends write device events into InputDevices as they
// arrive (SDL events through HandleSdlEvent; a script's timeline at its game times); BeginFrame samples
// them once, before any fixed step, so the whole frame reads one consistent picture.
//
// Edges. GetKeyDown / GetKeyUp (and the button and mouse forms) are true for exactly the one frame that
// sampled the change, in Update, LateUpdate and coroutines alike. Read inside FixedUpdate they mean "since
// the previous fixed step": an edge is seen by the first fixed step that runs after it was sampled — also
// when that is a later frame because this one ran no fixed step — and by no later fixed step, so a tap
// neither goes missing nor fires twice when a frame runs several fixed steps. Edges of frames in which
// game time stands still (time scale 0) never reach a fixed step.
#include "engine/input/InputDevices.h"
#include "engine/input/NamedInputs.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/input/TiltEmulator.h"
#include "engine/scene/EngineSystem.h"
#include <functional>
#include <optional>
#include <set>
#include <string>

union SDL_Event;

namespace crumple {

struct InputOptions {
    bool mobile = false;      // mouse acts as finger 0, keys emulate the accelerometer
    bool openDevices = false; // open game pads and sensors through SDL (off in tests and headless runs)
    std::string bindingsPath; // the bindings file; empty: no named axes or buttons
};

class InputSystem : public EngineSystem {
public:
    explicit InputSystem(InputOptions options = {});

    // The one entry point for SDL: the window's owner forwards every event it pumps.
    void HandleSdlEvent(const SDL_Event& event);
    void SetScreenSize(int width, int height) { sdl_.SetScreenSize(width, height); }
    Vector2 screenSize() const { return sdl_.screenSize(); }

    // Plays a timeline from now on; its times count from the current game time.
    void InstallScript(ScriptedInput script);
    bool LoadScript(const std::string& path); // false (logged) when the file is unusable
    bool scriptFinished() const { return !script_ || script_->finished(); }

    // The seam for remapping: load a file, or apply bindings built elsewhere (a settings screen); the
    // named values restart from rest. A file that cannot be used leaves the current bindings (logged).
    bool LoadBindings(const std::string& path);
    void SetBindings(InputBindings bindings) { named_.SetBindings(std::move(bindings)); }
    const InputBindings& bindings() const { return named_.bindings(); }
    // The bindings as the last loaded file gave them, before any player remapping.
    const InputBindings& fileBindings() const { return fileBindings_; }
    InputDevices& devices() { return devices_; }
    bool mobile() const { return options_.mobile; }

    // Game pad rumble: `low` and `high` are the strengths (0..1) of the pad's heavy and light motors; a new
    // request replaces the running one. Headless and in tests no pad is open; the last request is kept so
    // what was asked for can be checked.
    struct RumbleRequest {
        float low = 0.0f, high = 0.0f, seconds = 0.0f;
        int count = 0; // requests so far
    };
    void Rumble(float low, float high, float seconds);
    const RumbleRequest& lastRumble() const { return lastRumble_; }

    // The UI layer's hit test at a screen point; reads false until the UI installs one.
    void SetPointerOverUIHook(std::function<bool(Vector2)> hook) { pointerOverUI_ = std::move(hook); }
    bool IsPointerOverUIObject(Vector2 position) const { return pointerOverUI_ && pointerOverUI_(position); }

    void BeginFrame() override;
    void FixedStep(float dt) override;

    // Reads (the Input facade forwards here). `inFixedStep` selects the fixed-step edges described above.
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key, bool inFixedStep) const;
    bool GetKeyUp(KeyCode key, bool inFixedStep) const;
    float GetAxis(std::string_view name, bool raw);
    bool GetButton(std::string_view name);
    bool GetButtonDown(std::string_view name, bool inFixedStep);
    bool GetButtonUp(std::string_view name, bool inFixedStep);
    bool anyKey() const { return frame_.held.any(); }
    bool anyKeyDown() const { return frame_.down.any(); }
    Vector2 mousePosition() const { return frame_.mousePosition; }
    Vector2 mouseScrollDelta() const { return frame_.mouseScroll; }
    const std::vector<Touch>& touches() const { return frame_.touches; }
    Vector3 acceleration() const { return acceleration_; }

private:
    const NamedState* Named(std::string_view name);
    Vector3 PickAcceleration(float dt);
    void ClearFixedEdges();

    InputOptions options_;
    InputDevices devices_;
    SdlInputBackend sdl_;
    NamedInputs named_;
    InputBindings fileBindings_;
    TiltEmulator tilt_;
    std::optional<ScriptedInput> script_;
    double scriptOrigin_ = 0.0;
    InputFrame frame_;
    Vector3 acceleration_;
    // Edges not yet seen by a fixed step.
    std::bitset<kKeyCodeCount> fixedDown_, fixedUp_;
    std::set<std::string, std::less<>> fixedButtonDown_, fixedButtonUp_;
    std::set<std::string, std::less<>> reportedUnknown_;
    std::function<bool(Vector2)> pointerOverUI_;
    RumbleRequest lastRumble_;
};

} // namespace crumple
