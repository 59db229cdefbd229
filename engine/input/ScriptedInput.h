#pragma once
// The scripted back-end: a timeline of device events read from an --input file and fed to the devices at
// their game times, so tests and headless runs drive the game exactly as a player's devices would.
//   {"events": [{"t": 0.0, "key": "W", "down": true}, {"t": 2.0, "axis": "Horizontal", "value": 0.5},
//               {"t": 3.0, "button": "HandBrake", "down": true},
//               {"t": 4.0, "touch": 0, "phase": "began", "x": 100, "y": 200},
//               {"t": 4.5, "accelerometer": [0.5, 0, 0]},
//               {"t": 5.0, "mouse": "left", "down": true, "x": 640, "y": 360}]}
// t: game seconds since the script started. Positions are screen pixels, origin bottom-left, y up.
// "mouse" is "left", "right", "middle" (with "down") or "move" (with x and y). A touch's "touch" names the
// script's finger; the game sees it under the lowest free finger id, as on a phone. Scripted axis and
// button values act like one more device: the named axis reads whichever of them and the bound devices is
// pushed furthest, the named button is held while either holds it.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include <optional>
#include <string>
#include <vector>

namespace crumple {

class InputDevices;

struct ScriptedEvent {
    enum class Kind { Key, Axis, Button, Touch, Accelerometer, Mouse };
    double t = 0.0;
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    std::string name;
    bool down = false;
    float value = 0.0f;
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    std::optional<Vector2> position;
    Vector3 acceleration;
    int mouseButton = -1; // -1: a move without a button
};

class ScriptedInput {
public:
    // Nullopt when the file cannot be read or is not JSON (logged with the file and line/column). Bad
    // events are logged with the file and their JSON pointer and skipped; the rest plays.
    static std::optional<ScriptedInput> Load(const std::string& path);
    static std::optional<ScriptedInput> Parse(const std::string& text, const std::string& fileName);

    // Applies, in time order (file order among equal times), every event due at `scriptTime`.
    void Play(double scriptTime, InputDevices& devices);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<ScriptedEvent>& events() const { return events_; }
    // Events of the file that could not be used (each was logged with its place).
    std::size_t skipped() const { return skipped_; }

private:
    static void Apply(const ScriptedEvent& event, InputDevices& devices);

    std::vector<ScriptedEvent> events_;
    std::size_t skipped_ = 0;
    size_t next_ = 0;
};

} // namespace crumple
