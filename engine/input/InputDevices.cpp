/*
 * Collects device events between frames and hands them over as one InputFrame. Keyboard keys,
 * mouse buttons and pad buttons all end in SetKey, which keeps one held state and records edges.
 * Sample copies everything out, then clears edges, mouse movement and scrolling, while held
 * states, pad axes and scripted axes last until the next report. It must therefore run once per
 * frame, as a second call would find no edges.
 */
#include "engine/input/InputDevices.h"
#include <cmath>

namespace crumple {
namespace {
constexpr TouchTracker::Source kMouseFinger{InputDevices::kMouseTouchDevice, 0};

int JoystickIndex(KeyCode button) {
    return static_cast<int>(button) - static_cast<int>(KeyCode::JoystickButton0);
}
} // namespace

// A press and release between two samples leaves held false with both down and up set, so the tap
// still shows.
void InputDevices::SetKey(KeyCode key, bool down) {
    int i = static_cast<int>(key);
    if (i <= 0 || i >= kKeyCodeCount) return;
    if (held_[i] == down) return; // auto-repeat and duplicate reports carry no edge
    held_[i] = down;
    (down ? down_ : up_)[i] = true;
}

void InputDevices::SetMouseButton(int button, bool down, bool fromTouch) {
    SetKey(MouseButtonKey(button), down);
    if (!mouseAsTouch_ || fromTouch || button != 0) return;
    if (down)
        touches_.Down(kMouseFinger, mousePosition_);
    else
        touches_.Up(kMouseFinger, false);
}

// Position is replaced but deltas add up: moves of 3 and 4 pixels within a frame report 7.
void InputDevices::MoveMouse(Vector2 position, Vector2 delta, bool fromTouch) {
    mousePosition_ = position;
    mouseDelta_ += delta;
    if (mouseAsTouch_ && !fromTouch) touches_.Move(kMouseFinger, position);
}

void InputDevices::ScrollMouse(Vector2 steps) {
    mouseScroll_ += steps;
}

void InputDevices::SetPadAxis(int pad, PadAxis axis, float value) {
    int i = static_cast<int>(axis);
    if (i < 0 || i >= kPadAxisCount) return;
    pads_[pad].axes[i] = value;
}

void InputDevices::SetPadButton(int pad, KeyCode button, bool down) {
    int i = JoystickIndex(button);
    if (i < 0 || i >= kJoystickButtonCount) return;
    pads_[pad].buttons[i] = down;
    RefreshPadButton(button);
}

// Combines all pads, so letting go on one while another still holds the button makes no up edge.
void InputDevices::RefreshPadButton(KeyCode button) {
    int i = JoystickIndex(button);
    bool any = false;
    for (auto& [id, pad] : pads_)
        any = any || pad.buttons[i];
    SetKey(button, any);
}

// The held buttons are copied before erase destroys them, and the refresh follows the erase so the
// removed pad no longer counts.
void InputDevices::RemovePad(int pad) {
    auto it = pads_.find(pad);
    if (it == pads_.end()) return;
    std::bitset<kJoystickButtonCount> held = it->second.buttons;
    pads_.erase(it);
    for (int i = 0; i < kJoystickButtonCount; ++i)
        if (held[i]) RefreshPadButton(JoystickButton(i));
}

void InputDevices::SetScriptedButton(const std::string& name, bool down) {
    ButtonEdges& b = scriptedButtons_[name];
    if (b.held == down) return;
    b.held = down;
    (down ? b.down : b.up) = true;
}

InputFrame InputDevices::Sample() {
    InputFrame frame;
    frame.held = held_;
    frame.down = down_;
    frame.up = up_;
    down_.reset();
    up_.reset();
    frame.mousePosition = mousePosition_;
    frame.mouseDelta = mouseDelta_;
    frame.mouseScroll = mouseScroll_;
    mouseDelta_ = {};
    mouseScroll_ = {};
    // Compares magnitudes but keeps the sign: -0.8 beats 0.5.
    for (auto& [id, pad] : pads_)
        for (int i = 0; i < kPadAxisCount; ++i)
            if (std::fabs(pad.axes[i]) > std::fabs(frame.padAxes[i])) frame.padAxes[i] = pad.axes[i];
    auto pressed = [&](int joystick) {
        return held_[static_cast<int>(JoystickButton(joystick))] ? 1.0f : 0.0f;
    };
    // Cross buttons 11..14 are up, down, left, right.
    frame.padAxes[static_cast<int>(PadAxis::DpadX)] = pressed(14) - pressed(13);
    frame.padAxes[static_cast<int>(PadAxis::DpadY)] = pressed(11) - pressed(12);
    frame.touches = touches_.Sample();
    frame.sensorAcceleration = sensorAcceleration_;
    frame.scriptedAcceleration = scriptedAcceleration_;
    frame.scriptedAxes = scriptedAxes_;
    frame.scriptedButtons = scriptedButtons_;
    for (auto& [name, b] : scriptedButtons_)
        b.down = b.up = false;
    return frame;
}

} // namespace crumple
