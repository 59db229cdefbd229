/*
 * Turns a JSON bindings text into an InputBindings value, logging faults with their place and
 * carrying on where it can. Load reads the file and hands its text to Parse, which checks the root
 * and passes the array entries one by one to a BindingsReader. The reader starts an axis from its
 * source's defaults and overlays the fields that are sound; a nullopt from it drops that entry
 * alone. A nullopt from Load or Parse means no result at all, and InputSystem::LoadBindings then
 * leaves its bindings as they are.
 */
#include "engine/input/InputBindings.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonPlace.h"
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace crumple {
namespace {

using nlohmann::json;

// A key axis keeps the struct's own defaults (gravity and sensitivity 3, dead zone 0.001, snap
// on), which shape a ramp over time. Mouse and pad axes have no ramp to shape, so gravity is 0 and
// snap off; sensitivity is a multiplier there, 0.1 for the mouse and 1 for a pad.
AxisBinding DefaultsFor(AxisSource source) {
    AxisBinding a;
    a.source = source;
    if (source == AxisSource::Keys) return a;
    a.gravity = 0.0f;
    a.snap = false;
    a.sensitivity = source == AxisSource::Mouse ? 0.1f : 1.0f;
    a.deadZone = source == AxisSource::Mouse ? 0.0f : 0.19f;
    return a;
}

// Reads one file, reporting faults as "<file>: <place>: <what>" and keeping what is sound.
class BindingsReader {
public:
    explicit BindingsReader(const std::string& file) : file_(file) {}

    // An empty place stands for the document root and prints as "/".
    void Fail(const std::string& place, const std::string& what) const {
        Log::Error("{0}: {1}: {2}", file_, place.empty() ? "/" : place, what);
    }

    std::optional<KeyCode> Key(const json& value, const std::string& place) const {
        if (!value.is_string()) {
            Fail(place, "expected a key name (string)");
            return std::nullopt;
        }
        auto key = KeyCodeFromName(value.get<std::string>());
        if (!key) {
            Fail(place, fmt::format("unknown key \"{}\"", value.get<std::string>()));
            return std::nullopt;
        }
        return key;
    }

    // Failure is KeyCode::None rather than nullopt, so callers must test for None before storing
    // the result. A value that is not a string takes the same path as an unknown name; dump() can
    // print either.
    KeyCode PadButton(const json& value, const std::string& place) const {
        KeyCode key =
            value.is_string() ? GamePadMap::ButtonFromName(value.get<std::string>()) : KeyCode::None;
        if (key == KeyCode::None) Fail(place, fmt::format("unknown game-pad button {}", value.dump()));
        return key;
    }

    // Leaves `out` untouched when the field is absent or bad, so the caller must put the default
    // there first. The contains test has to precede entry[field], because looking up a missing key
    // in a const json object is undefined.
    void Number(const json& entry, const char* field, const std::string& place, float& out) const {
        if (!entry.contains(field)) return;
        const json& v = entry[field];
        std::string at = JsonPlace::Child(place, field);
        // The type test comes first because get<double>() throws on a value that is not a number.
        // Zero passes, -0.5 does not.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0) {
            Fail(at, "expected a finite number of at least 0");
            return;
        }
        out = v.get<float>();
    }

    void Flag(const json& entry, const char* field, const std::string& place, bool& out) const {
        if (!entry.contains(field)) return;
        if (!entry[field].is_boolean()) {
            Fail(JsonPlace::Child(place, field), "expected true or false");
            return;
        }
        out = entry[field].get<bool>();
    }

    void KeyField(const json& entry, const char* field, const std::string& place, KeyCode& out) const {
        if (!entry.contains(field)) return;
        if (auto key = Key(entry[field], JsonPlace::Child(place, field))) out = *key;
    }

    // Logs every unexpected field instead of stopping at the first, so one load shows all the
    // misspelt ones. The entry itself still loads.
    bool OnlyKnownFields(const json& entry, const std::set<std::string>& known,
                         const std::string& place) const {
        bool ok = true;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (known.count(it.key())) continue;
            Fail(JsonPlace::Child(place, it.key()), "unknown field");
            ok = false;
        }
        return ok;
    }

    // Name and source are settled first: without either there is no binding, and the source
    // decides which defaults the remaining fields overlay. For example, a "mouse" entry with
    // "sensitivity": -1 logs an error and keeps 0.1, while one with "sensitivity": 0.5 gets 0.5.
    std::optional<AxisBinding> Axis(const json& entry, const std::string& place) const {
        if (!entry.is_object()) {
            Fail(place, "expected an axis object");
            return std::nullopt;
        }
        if (!entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty()) {
            Fail(JsonPlace::Child(place, "name"), "expected the axis name (non-empty string)");
            return std::nullopt;
        }
        auto source = Source(entry, place);
        if (!source) return std::nullopt;
        AxisBinding axis = DefaultsFor(*source);
        axis.name = entry["name"].get<std::string>();
        OnlyKnownFields(entry,
                        {"name", "type", "negative", "positive", "altNegative", "altPositive", "gravity",
                         "sensitivity", "deadZone", "snap", "invert", "axis"},
                        place);
        KeyField(entry, "negative", place, axis.negative);
        KeyField(entry, "positive", place, axis.positive);
        KeyField(entry, "altNegative", place, axis.altNegative);
        KeyField(entry, "altPositive", place, axis.altPositive);
        Number(entry, "gravity", place, axis.gravity);
        Number(entry, "sensitivity", place, axis.sensitivity);
        Number(entry, "deadZone", place, axis.deadZone);
        Flag(entry, "snap", place, axis.snap);
        Flag(entry, "invert", place, axis.invert);
        // A mouse or pad axis cannot work without knowing which device axis it reads, so here a
        // bad value drops the whole entry. Key axes skip the check, and an "axis" field on them
        // has no effect.
        if (*source != AxisSource::Keys && !DeviceAxis(entry, place, axis)) return std::nullopt;
        return axis;
    }

    // A missing "type" means keys, but a present one must match exactly. A value of another JSON
    // type, such as 3, equals none of the strings and so reaches the error.
    std::optional<AxisSource> Source(const json& entry, const std::string& place) const {
        if (!entry.contains("type")) return AxisSource::Keys;
        const json& t = entry["type"];
        if (t == "keys") return AxisSource::Keys;
        if (t == "mouse") return AxisSource::Mouse;
        if (t == "pad") return AxisSource::Pad;
        Fail(JsonPlace::Child(place, "type"),
             fmt::format("expected \"keys\", \"mouse\" or \"pad\", not {}", t.dump()));
        return std::nullopt;
    }

    // Sets either mouseAxis or padAxis, depending on axis.source, which must already be filled in.
    // A missing or non-string "axis" becomes an empty name, so it needs no error branch of its
    // own. Fail returns void; the comma expression after it supplies the false.
    bool DeviceAxis(const json& entry, const std::string& place, AxisBinding& axis) const {
        std::string at = JsonPlace::Child(place, "axis");
        const json* v = entry.contains("axis") ? &entry["axis"] : nullptr;
        std::string name = v && v->is_string() ? v->get<std::string>() : std::string();
        if (axis.source == AxisSource::Mouse) {
            if (name == "x")
                axis.mouseAxis = MouseAxis::X;
            else if (name == "y")
                axis.mouseAxis = MouseAxis::Y;
            else if (name == "wheel")
                axis.mouseAxis = MouseAxis::Wheel;
            else
                return Fail(at, "expected the mouse axis \"x\", \"y\" or \"wheel\""), false;
            return true;
        }
        auto pad = GamePadMap::AxisFromName(name);
        if (!pad)
            return Fail(at, "expected a game-pad axis (leftx, lefty, rightx, righty, lefttrigger, "
                            "righttrigger, dpadx, dpady)"),
                   false;
        axis.padAxis = *pad;
        return true;
    }

    // Only a bad shape or name rejects the button. Unusable list elements are logged and left out
    // one at a time, so a button can load with fewer keys than the file lists, or with none.
    std::optional<ButtonBinding> Button(const json& entry, const std::string& place) const {
        if (!entry.is_object()) {
            Fail(place, "expected a button object");
            return std::nullopt;
        }
        if (!entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty()) {
            Fail(JsonPlace::Child(place, "name"), "expected the button name (non-empty string)");
            return std::nullopt;
        }
        OnlyKnownFields(entry, {"name", "keys", "padButtons"}, place);
        ButtonBinding button;
        button.name = entry["name"].get<std::string>();
        ReadList(entry, "keys", place, [&](const json& v, const std::string& at) {
            if (auto key = Key(v, at)) button.keys.push_back(*key);
        });
        // Pad buttons are KeyCodes too and join the same list, after the keyboard and mouse ones.
        ReadList(entry, "padButtons", place, [&](const json& v, const std::string& at) {
            KeyCode key = PadButton(v, at);
            if (key != KeyCode::None) button.keys.push_back(key);
        });
        return button;
    }

    // Calls `each` with every element and its place, such as /buttons/0/keys/2, so an error points
    // at the exact element. An absent field is a valid empty list and logs nothing.
    template <typename F>
    void ReadList(const json& entry, const char* field, const std::string& place, F each) const {
        if (!entry.contains(field)) return;
        std::string at = JsonPlace::Child(place, field);
        if (!entry[field].is_array()) {
            Fail(at, "expected an array");
            return;
        }
        for (std::size_t i = 0; i < entry[field].size(); ++i)
            each(entry[field][i], JsonPlace::Child(at, i));
    }

private:
    // A reference, not a copy: the string given to the constructor must outlive the reader. In
    // Parse it is the fileName parameter, which does.
    const std::string& file_;
};

} // namespace

std::optional<InputBindings> InputBindings::Load(const std::string& path) {
    auto text = JsonFile::ReadText(path);
    if (!text) {
        Log::Error("{0}: cannot read the input bindings; keeping the current bindings", path);
        return std::nullopt;
    }
    return Parse(*text, path);
}

// Gives nullopt only when the text does not parse or its root is not an object. Anything less
// still yields a result: "{}" logs two errors and returns empty bindings, which a caller such as
// InputSystem::LoadBindings then installs in place of the old ones.
std::optional<InputBindings> InputBindings::Parse(const std::string& text, const std::string& fileName) {
    BindingsReader reader(fileName);
    std::string problem;
    std::optional<json> parsed = JsonFile::Parse(text, problem);
    if (!parsed) {
        Log::Error("{0}: {1}; keeping the current bindings", fileName, problem);
        return std::nullopt;
    }
    json& root = *parsed;
    if (!root.is_object()) {
        reader.Fail("", "expected an object with \"axes\" and \"buttons\"; keeping the current bindings");
        return std::nullopt;
    }
    InputBindings out;
    reader.OnlyKnownFields(root, {"axes", "buttons"}, "");
    // The contains test must stay first: root is not const, so root["axes"] would insert a null
    // member when the key is missing.
    if (!root.contains("axes") || !root["axes"].is_array()) {
        reader.Fail("/axes", "expected an array of axes; no axes are bound");
    } else {
        // File order is kept and repeated names are accepted, since several axis entries may feed
        // one name.
        for (std::size_t i = 0; i < root["axes"].size(); ++i)
            if (auto axis = reader.Axis(root["axes"][i], JsonPlace::Child("/axes", i)))
                out.axes.push_back(*axis);
    }
    if (!root.contains("buttons") || !root["buttons"].is_array()) {
        reader.Fail("/buttons", "expected an array of buttons; no buttons are bound");
    } else {
        for (std::size_t i = 0; i < root["buttons"].size(); ++i)
            if (auto button = reader.Button(root["buttons"][i], JsonPlace::Child("/buttons", i)))
                out.buttons.push_back(*button);
    }
    return out;
}

} // namespace crumple
