#pragma once
// The live state of every input device, written by the back-ends (SDL, scripted) as events arrive and
// sampled into an InputFrame once per frame. Several game pads combine: a pad button counts while any pad
// holds it, a pad axis reads the pad pushed furthest.
#include "engine/input/InputFrame.h"
#include "engine/input/TouchTracker.h"
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace crumple {

class InputDevices {
public:
    // Device ids the touch tracker uses for fingers that do not come from a touch screen.
    static constexpr std::int64_t kMouseTouchDevice = -3;
    static constexpr std::int64_t kScriptTouchDevice = -2;

    // In mobile mode the primary mouse button and its drags also act as finger 0.
    void SetMouseAsTouch(bool enabled) { mouseAsTouch_ = enabled; }
    bool mouseAsTouch() const { return mouseAsTouch_; }

    void SetKey(KeyCode key, bool down);
    // `fromTouch`: the system made this mouse event from a finger, so it must not make a finger again.
    void SetMouseButton(int button, bool down, bool fromTouch = false);
    void MoveMouse(Vector2 position, Vector2 delta, bool fromTouch = false);
    void ScrollMouse(Vector2 steps);
    Vector2 mousePosition() const { return mousePosition_; }

    void SetPadAxis(int pad, PadAxis axis, float value);
    void SetPadButton(int pad, KeyCode button, bool down);
    void RemovePad(int pad); // releases everything it held

    void FingerDown(TouchTracker::Source source, Vector2 position) { touches_.Down(source, position); }
    void FingerMove(TouchTracker::Source source, Vector2 position) { touches_.Move(source, position); }
    void FingerUp(TouchTracker::Source source, bool canceled) { touches_.Up(source, canceled); }

    void SetSensorAcceleration(Vector3 g) { sensorAcceleration_ = g; }
    void SetScriptedAcceleration(Vector3 g) { scriptedAcceleration_ = g; }
    void SetScriptedAxis(const std::string& name, float value) { scriptedAxes_[name] = value; }
    void SetScriptedButton(const std::string& name, bool down);

    InputFrame Sample();

private:
    struct Pad {
        std::array<float, kPadAxisCount> axes{};
        std::bitset<kJoystickButtonCount> buttons;
    };
    void RefreshPadButton(KeyCode button);

    std::bitset<kKeyCodeCount> held_, down_, up_;
    Vector2 mousePosition_;
    Vector2 mouseDelta_;
    Vector2 mouseScroll_;
    bool mouseAsTouch_ = false;
    std::map<int, Pad> pads_;
    TouchTracker touches_;
    std::optional<Vector3> sensorAcceleration_;
    std::optional<Vector3> scriptedAcceleration_;
    std::map<std::string, float, std::less<>> scriptedAxes_;
    std::map<std::string, ButtonEdges, std::less<>> scriptedButtons_;
};

} // namespace crumple
