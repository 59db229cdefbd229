/*
 * Reads a JSON timeline of input events and replays it into the input devices. Load fetches the
 * text and Parse checks the overall shape, passes each array element to EventReader and sorts the
 * accepted events by time. A broken file yields no script, while a broken event is logged, counted
 * and left out. Play then walks the sorted list with a cursor that only moves forward, and Apply
 * turns each event into a call on the devices. Apply relies on checks made while reading, above
 * all that a touch that began has a position.
 */
#include "engine/input/ScriptedInput.h"
#include "engine/core/Log.h"
#include "engine/input/InputDevices.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonPlace.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace crumple {
namespace {

using nlohmann::json;
using Kind = ScriptedEvent::Kind;

constexpr double kDueSlack = 1e-6; // accumulated frame times must not hold back an event that is due

// Describes one sort of event: field is the JSON key that identifies it, and fields lists every
// key such an event may contain, field and "t" included. A newly supported key must be added to
// the set or Read refuses it.
struct KindInfo {
    const char* field;
    Kind kind;
    std::set<std::string> fields;
};

const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {"key", Kind::Key, {"t", "key", "down"}},
        {"axis", Kind::Axis, {"t", "axis", "value"}},
        {"button", Kind::Button, {"t", "button", "down"}},
        {"touch", Kind::Touch, {"t", "touch", "phase", "x", "y"}},
        {"accelerometer", Kind::Accelerometer, {"t", "accelerometer"}},
        {"mouse", Kind::Mouse, {"t", "mouse", "down", "x", "y"}},
    };
    return kinds;
}

// Checks and converts one event at a time. Its helpers log the first problem they meet through
// Fail and return false, which each caller passes up, so a bad event gives one message and not a
// chain of them.
class EventReader {
public:
    explicit EventReader(const std::string& file) : file_(file) {}

    // Returns false so that a check can log and leave in one statement. Functions with another
    // return type use the comma operator to put nullopt or nullptr in its place.
    bool Fail(const std::string& place, const std::string& what) const {
        Log::Error("{0}: {1}: {2}; event skipped", file_, place, what);
        return false;
    }

    std::optional<ScriptedEvent> Read(const json& e, const std::string& place) const {
        if (!e.is_object()) return Fail(place, "expected an event object"), std::nullopt;
        // The kind has to be known before the field check below, since the permitted fields depend
        // on it. An "x" is fine in a touch event but refused in a key event.
        const KindInfo* info = FindKind(e, place);
        if (!info) return std::nullopt;
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!info->fields.count(it.key()))
                return Fail(JsonPlace::Child(place, it.key()), "unknown field for this event"), std::nullopt;
        ScriptedEvent ev;
        ev.kind = info->kind;
        if (!Time(e, place, ev.t)) return std::nullopt;
        if (!Body(e, place, ev)) return std::nullopt;
        return ev;
    }

private:
    // Goes on after the first match to catch an event that names a second device, such as one with
    // both "key" and "axis", instead of quietly picking one.
    const KindInfo* FindKind(const json& e, const std::string& place) const {
        const KindInfo* found = nullptr;
        for (const KindInfo& k : Kinds()) {
            if (!e.contains(k.field)) continue;
            if (found)
                return Fail(place, "an event names one device (key, axis, button, touch, accelerometer "
                                   "or mouse), not several"),
                       nullptr;
            found = &k;
        }
        if (!found)
            Fail(place,
                 "expected one of \"key\", \"axis\", \"button\", \"touch\", \"accelerometer\", \"mouse\"");
        return found;
    }

    // Writes out only on success. A missing field and one of the wrong type get different
    // messages, both placed at the field itself.
    bool Number(const json& e, const char* field, const std::string& place, double& out) const {
        std::string at = JsonPlace::Child(place, field);
        if (!e.contains(field)) return Fail(at, "missing");
        if (!e[field].is_number() || !std::isfinite(e[field].get<double>()))
            return Fail(at, "expected a finite number");
        out = e[field].get<double>();
        return true;
    }

    bool Time(const json& e, const std::string& place, double& t) const {
        if (!Number(e, "t", place, t)) return false;
        if (t < 0.0) return Fail(JsonPlace::Child(place, "t"), "expected a time of at least 0");
        return true;
    }

    bool Down(const json& e, const std::string& place, bool& down) const {
        std::string at = JsonPlace::Child(place, "down");
        // The contains test must come first: on a const json object, operator[] with an absent key
        // is undefined behaviour.
        if (!e.contains("down") || !e["down"].is_boolean())
            return Fail(at, "expected \"down\": true or false");
        down = e["down"].get<bool>();
        return true;
    }

    // Reads the field without testing that it exists, so it may only be called for the field by
    // which FindKind recognised the event.
    bool Name(const json& e, const char* field, const std::string& place, std::string& out) const {
        const json& v = e[field];
        if (!v.is_string() || v.get<std::string>().empty())
            return Fail(JsonPlace::Child(place, field), "expected a name (non-empty string)");
        out = v.get<std::string>();
        return true;
    }

    // With neither coordinate, the result depends on required, and out stays empty when that is
    // allowed. With just one of them, Number reports the other as missing, so half a position is
    // never accepted.
    bool Position(const json& e, const std::string& place, std::optional<Vector2>& out, bool required) const {
        if (!e.contains("x") && !e.contains("y"))
            return required ? Fail(place, "expected \"x\" and \"y\"") : true;
        double x = 0, y = 0;
        if (!Number(e, "x", place, x) || !Number(e, "y", place, y)) return false;
        out = Vector2(static_cast<float>(x), static_cast<float>(y));
        return true;
    }

    bool Body(const json& e, const std::string& place, ScriptedEvent& ev) const {
        switch (ev.kind) {
        case Kind::Key:
            return KeyBody(e, place, ev);
        case Kind::Axis: {
            double v = 0;
            // The || stops at the first failure, so a bad name is reported without a second
            // message about the value.
            if (!Name(e, "axis", place, ev.name) || !Number(e, "value", place, v)) return false;
            ev.value = static_cast<float>(v);
            return true;
        }
        case Kind::Button:
            return Name(e, "button", place, ev.name) && Down(e, place, ev.down);
        case Kind::Touch:
            return TouchBody(e, place, ev);
        case Kind::Accelerometer:
            return AccelerometerBody(e, place, ev);
        case Kind::Mouse:
            return MouseBody(e, place, ev);
        }
        return false;
    }

    bool KeyBody(const json& e, const std::string& place, ScriptedEvent& ev) const {
        std::string name;
        if (!Name(e, "key", place, name)) return false;
        // Uses the shared name table, so case does not matter and names such as "Mouse 0" or
        // "Joystick Button 3" are accepted besides keyboard keys.
        auto key = KeyCodeFromName(name);
        if (!key) return Fail(JsonPlace::Child(place, "key"), fmt::format("unknown key \"{}\"", name));
        ev.key = *key;
        return Down(e, place, ev.down);
    }

    bool TouchBody(const json& e, const std::string& place, ScriptedEvent& ev) const {
        const json& id = e["touch"];
        if (!id.is_number_integer() || id.get<long long>() < 0)
            return Fail(JsonPlace::Child(place, "touch"), "expected a finger number of at least 0");
        // Caps the number at 1048576 before narrowing it to int, where a larger value might not
        // fit. Larger numbers therefore all become the same finger.
        ev.finger = static_cast<int>(std::min<long long>(id.get<long long>(), 1 << 20));
        static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                    {"moved", TouchPhase::Moved},
                                                                    {"stationary", TouchPhase::Stationary},
                                                                    {"ended", TouchPhase::Ended},
                                                                    {"canceled", TouchPhase::Canceled}};
        std::string at = JsonPlace::Child(place, "phase");
        // A missing phase becomes a null pointer that matches no table entry, so it ends in the
        // same message as a misspelt one.
        const json* phase = e.contains("phase") ? &e["phase"] : nullptr;
        auto it = std::find_if(std::begin(phases), std::end(phases),
                               [&](auto& p) { return phase && *phase == p.first; });
        if (it == std::end(phases))
            return Fail(at, "expected \"began\", \"moved\", \"stationary\", \"ended\" or \"canceled\"");
        ev.phase = it->second;
        // Began and moved need a position because they mean nothing without one; the other phases
        // may leave it out and the finger stays where it was.
        return Position(e, place, ev.position,
                        ev.phase == TouchPhase::Began || ev.phase == TouchPhase::Moved);
    }

    bool AccelerometerBody(const json& e, const std::string& place, ScriptedEvent& ev) const {
        const json& v = e["accelerometer"];
        // The array test and the size test guard the element checks and the three indexed reads
        // that follow.
        bool ok = v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), [](const json& c) {
                      return c.is_number() && std::isfinite(c.get<double>());
                  });
        if (!ok) return Fail(JsonPlace::Child(place, "accelerometer"), "expected [x, y, z] in g");
        ev.acceleration = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        return true;
    }

    // A "move" is stored as button -1, which then decides the rest: buttons need "down" and may
    // omit the position, while a move must have a position and must not have "down".
    bool MouseBody(const json& e, const std::string& place, ScriptedEvent& ev) const {
        static const std::pair<const char*, int> buttons[] = {
            {"left", 0}, {"right", 1}, {"middle", 2}, {"move", -1}};
        const json& m = e["mouse"];
        auto it = std::find_if(std::begin(buttons), std::end(buttons), [&](auto& b) { return m == b.first; });
        if (it == std::end(buttons))
            return Fail(JsonPlace::Child(place, "mouse"),
                        "expected \"left\", \"right\", \"middle\" or \"move\"");
        ev.mouseButton = it->second;
        if (ev.mouseButton >= 0 && !Down(e, place, ev.down)) return false;
        if (ev.mouseButton < 0 && e.contains("down"))
            return Fail(JsonPlace::Child(place, "down"), "a move has no \"down\"");
        return Position(e, place, ev.position, ev.mouseButton < 0);
    }

    // A reference, not a copy: the string given to the constructor must outlive the reader. Parse
    // meets this by keeping the reader local.
    const std::string& file_;
};

} // namespace

std::optional<ScriptedInput> ScriptedInput::Load(const std::string& path) {
    auto text = JsonFile::ReadText(path);
    if (!text) {
        Log::Error("{0}: cannot read the input script", path);
        return std::nullopt;
    }
    return Parse(*text, path);
}

// Returns nullopt only when the text as a whole is unusable. An empty events array is valid and
// gives a script that is finished from the start.
std::optional<ScriptedInput> ScriptedInput::Parse(const std::string& text, const std::string& fileName) {
    std::string problem;
    std::optional<json> parsed = JsonFile::Parse(text, problem);
    if (!parsed) {
        Log::Error("{0}: {1}", fileName, problem);
        return std::nullopt;
    }
    const json& root = *parsed;
    if (!root.is_object() || !root.contains("events") || !root["events"].is_array()) {
        // The doubled braces are fmt escapes and print as single ones.
        Log::Error("{0}: /events: expected {{\"events\": [...]}}", fileName);
        return std::nullopt;
    }
    EventReader reader(fileName);
    ScriptedInput script;
    const json& events = root["events"];
    // The index is the position in the file, taken before sorting, so logged places such as
    // /events/3 can be found in the source text.
    for (size_t i = 0; i < events.size(); ++i)
        if (auto ev = reader.Read(events[i], JsonPlace::Child("/events", i)))
            script.events_.push_back(*ev);
        else
            ++script.skipped_;
    // The sort must be stable: a press and a release with the same time would otherwise be free to
    // swap and leave the key held.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.t < b.t; });
    return script;
}

// Runs each event once, as next_ never goes back, even if a later call passes an earlier time. The
// slack matters because ten steps of 0.1 add up to just under 1.0, which would delay an event at t
// = 1 by a frame.
void ScriptedInput::Play(double scriptTime, InputDevices& devices) {
    while (next_ < events_.size() && events_[next_].t <= scriptTime + kDueSlack)
        Apply(events_[next_++], devices);
}

void ScriptedInput::Apply(const ScriptedEvent& ev, InputDevices& devices) {
    // The script's own device id keeps its finger numbers apart from those of a real touch screen.
    TouchTracker::Source finger{InputDevices::kScriptTouchDevice, ev.finger};
    switch (ev.kind) {
    case Kind::Key:
        devices.SetKey(ev.key, ev.down);
        return;
    case Kind::Axis:
        devices.SetScriptedAxis(ev.name, ev.value);
        return;
    case Kind::Button:
        devices.SetScriptedButton(ev.name, ev.down);
        return;
    case Kind::Accelerometer:
        devices.SetScriptedAcceleration(ev.acceleration);
        return;
    case Kind::Touch:
        if (ev.phase == TouchPhase::Began) {
            devices.FingerDown(finger, *ev.position);
            return;
        }
        // The finger is moved before it is lifted, so an ended touch with a position finishes
        // there.
        if (ev.position) devices.FingerMove(finger, *ev.position);
        if (ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled)
            devices.FingerUp(finger, ev.phase == TouchPhase::Canceled);
        return;
    case Kind::Mouse:
        // The delta is worked out from the old mouse position while the arguments are evaluated,
        // before the move takes effect. Moving first also makes the press below land at the new
        // place.
        if (ev.position) devices.MoveMouse(*ev.position, *ev.position - devices.mousePosition());
        if (ev.mouseButton >= 0) devices.SetMouseButton(ev.mouseButton, ev.down);
        return;
    }
}

} // namespace crumple
