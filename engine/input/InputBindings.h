#pragma once
// Named axes and buttons: what the game asks for by name (its bindings file) and which keys,
// mouse axes and pad controls feed it. Several axis entries may share a name; the one with the largest
// magnitude wins that frame, so keys, stick and triggers can all drive "Vertical".
#include "engine/input/GamePadMap.h"
#include "engine/input/KeyCode.h"
#include <optional>
#include <string>
#include <vector>

namespace crumple {

enum class AxisSource { Keys, Mouse, Pad };
enum class MouseAxis { X, Y, Wheel };

struct AxisBinding {
    std::string name;
    AxisSource source = AxisSource::Keys;
    // Keys: the value moves towards ±1 at `sensitivity` units/s while a direction is held and back to 0
    // at `gravity` units/s; `snap` jumps to 0 first when the opposite direction is pressed.
    KeyCode negative = KeyCode::None;
    KeyCode positive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    float gravity = 3.0f;
    float sensitivity = 3.0f; // keys: units/s; mouse and pad: multiplier
    float deadZone = 0.001f;
    bool snap = true;
    bool invert = false;
    MouseAxis mouseAxis = MouseAxis::X;
    PadAxis padAxis = PadAxis::LeftX;

    bool operator==(const AxisBinding&) const = default;
};

struct ButtonBinding {
    std::string name;
    std::vector<KeyCode> keys; // keyboard keys, mouse buttons and pad buttons alike

    bool operator==(const ButtonBinding&) const = default;
};

class InputBindings {
public:
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    bool operator==(const InputBindings&) const = default;

    // Reads a bindings file; the engine has no bindings of its own, the game ships its file. A file that
    // cannot be read or parsed logs an error naming the file (and the line and column) and gives nothing,
    // so the caller keeps what it had; a bad entry or value logs an error naming the file and its JSON
    // pointer and is skipped (a bad value falls back to the field's default), the rest loads.
    static std::optional<InputBindings> Load(const std::string& path);
    static std::optional<InputBindings> Parse(const std::string& text, const std::string& fileName);
};

} // namespace crumple
