/*
 * Turns a JSON timeline into two parallel arrays, times and full control states, that can be
 * searched by time. Parse works in two passes: the first checks the entries in file order, the
 * second sorts them and adds them up into one running state, with a snapshot per entry. At then
 * needs one binary search and no replay of earlier entries. Checker reads the control values in
 * both passes.
 */
#include "game/RunHarness/DriveScript.h"
#include "engine/scene/JsonFile.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace crumple {
namespace {

using json = nlohmann::json;

struct Entry {
    double t;
    json values;
};

// Holds references to the caller's file name and error string, so it must not outlive them; a
// failed check writes straight into that error.
struct Checker {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& pointer, const std::string& message) {
        error = file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message;
        return false;
    }

    // A finite number inside [lo, hi].
    bool ReadFloat(const json& v, const std::string& pointer, float lo, float hi, float& out) {
        if (!v.is_number()) return Fail(pointer, "expected a number");
        double d = v.get<double>();
        // NaN would pass the range test below, since both comparisons are false for it, so it is
        // refused first.
        if (!std::isfinite(d)) return Fail(pointer, "expected a finite number");
        // Both ends are allowed, and the test is made on the double before narrowing: 1.5 for
        // Acceleration gives "value 1.5 is outside 0..1".
        if (d < lo || d > hi) return Fail(pointer, "value " + v.dump() + " is outside " + Range(lo, hi));
        out = static_cast<float>(d);
        return true;
    }

    bool ReadBool(const json& v, const std::string& pointer, bool& out) {
        if (!v.is_boolean()) return Fail(pointer, "expected true or false");
        out = v.get<bool>();
        return true;
    }

    static std::string Range(float lo, float hi) {
        std::ostringstream s;
        s << lo << ".." << hi;
        return s.str();
    }

    // Applies one entry's named values onto `state`.
    bool Apply(const json& entry, const std::string& pointer, CarControls& state) {
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            std::string at = pointer + "/" + key;
            const json& v = it.value();
            bool ok = true;
            // Parse checks t itself; without this skip it would be refused as an unknown control.
            if (key == "t") continue;
            if (key == "Acceleration")
                ok = ReadFloat(v, at, 0.0f, 1.0f, state.Acceleration);
            else if (key == "BrakeReverse")
                ok = ReadFloat(v, at, 0.0f, 1.0f, state.BrakeReverse);
            else if (key == "Horizontal")
                ok = ReadFloat(v, at, -1.0f, 1.0f, state.Horizontal);
            else if (key == "Pitch")
                ok = ReadFloat(v, at, -1.0f, 1.0f, state.Pitch);
            else if (key == "HandBrake")
                ok = ReadBool(v, at, state.HandBrake);
            else if (key == "Boost")
                ok = ReadBool(v, at, state.Boost);
            else
                return Fail(
                    at, "unknown control '" + key +
                            "' (expected Acceleration, BrakeReverse, Horizontal, Pitch, HandBrake, Boost)");
            // Controls read before the bad one are already in state by now, so a caller must drop
            // the state after a failure.
            if (!ok) return false;
        }
        return true;
    }
};

} // namespace

std::optional<DriveScript> DriveScript::Load(const std::string& path, std::string& error) {
    std::optional<std::string> text = JsonFile::ReadText(path);
    if (!text) {
        error = path + ": cannot open the file (missing, not a regular file, or too large)";
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

std::optional<DriveScript> DriveScript::Parse(const std::string& text, const std::string& file,
                                              std::string& error) {
    std::string problem;
    std::optional<json> parsed = JsonFile::Parse(text, problem);
    if (!parsed) {
        error = file + ": " + problem;
        return std::nullopt;
    }
    const json& doc = *parsed;
    Checker check{file, error};
    auto fail = [&](const std::string& pointer, const std::string& message) -> std::optional<DriveScript> {
        check.Fail(pointer, message);
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("", "expected an object with a \"timeline\" array");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "timeline") return fail("/" + it.key(), "unknown key (expected \"timeline\")");
    auto timeline = doc.find("timeline");
    if (timeline == doc.end()) return fail("", "missing \"timeline\" array");
    if (!timeline->is_array()) return fail("/timeline", "expected an array");

    std::vector<Entry> entries;
    for (size_t i = 0; i < timeline->size(); ++i) {
        const json& e = (*timeline)[i];
        std::string at = "/timeline/" + std::to_string(i);
        if (!e.is_object()) return fail(at, "expected an object");
        auto t = e.find("t");
        if (t == e.end()) return fail(at, "missing \"t\" (seconds)");
        // The type test comes first because reading a double from, say, a JSON string would throw.
        if (!t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() < 0.0)
            return fail(at + "/t", "expected a time in seconds, 0 or more");
        // Check the values now so the error names the entry as written in the file.
        CarControls scratch;
        if (!check.Apply(e, at, scratch)) return std::nullopt;
        entries.push_back({t->get<double>(), e});
    }
    // Stable, so of two entries at the same time the later one in the file is applied last and
    // wins for a control both name.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.t < b.t; });

    DriveScript script;
    CarControls state;
    for (const Entry& e : entries) {
        // The result can be ignored, as the same values passed the first pass. State is not reset
        // between entries: Acceleration 1 at 0 s and BrakeReverse 1 at 8.5 s give a second
        // snapshot with both at 1.
        check.Apply(e.values, "", state);
        script.times_.push_back(e.t);
        script.states_.push_back(state);
    }
    return script;
}

CarControls DriveScript::At(double t) const {
    // The last entry whose time is not after t.
    auto it = std::upper_bound(times_.begin(), times_.end(), t);
    // Before the first entry, or with no entries, the controls are at rest. With times 0 and 8.5,
    // t = 3 finds the second entry and steps back to index 0, while t = 8.5 already gives index 1.
    if (it == times_.begin()) return {};
    return states_[static_cast<size_t>(it - times_.begin()) - 1];
}

} // namespace crumple
