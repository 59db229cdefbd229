/*
 * Carries the player's remappings between a JSON file, the two override maps and a changed copy of
 * the default bindings. Load reads the file through StoredFile and gives the text to Parse, which
 * fills the maps; Save writes the same layout back, and ApplyTo lays the maps over the defaults.
 * KeyCode::None means "no choice" along the whole path: Parse leaves it for an absent field, Save
 * omits it and ApplyTo keeps the default for it. Load and Parse log bad input and return what is
 * usable, possibly nothing.
 */
#include "engine/input/BindingOverrides.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/StoredFile.h"
#include "engine/scene/JsonFile.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace crumple {
namespace {
constexpr int kVersion = 1;

std::optional<KeyCode> KeyAt(const nlohmann::json& j) {
    // Tested first because get<std::string> throws on a JSON value of another type.
    if (!j.is_string()) return std::nullopt;
    return KeyCodeFromName(j.get<std::string>());
}
} // namespace

// Relies on the pad buttons being numbered consecutively from JoystickButton0. Anything outside
// that range, mouse buttons and None included, counts as a key.
bool BindingOverrides::IsPadButton(KeyCode key) {
    int k = static_cast<int>(key), first = static_cast<int>(KeyCode::JoystickButton0);
    return k >= first && k < first + kJoystickButtonCount;
}

BindingOverrides BindingOverrides::Load(const std::string& path) {
    StoredFile::Result stored = StoredFile::Read(path, kMaxFileBytes);
    if (stored.status == StoredFile::Status::Missing) return {}; // nothing remapped yet
    // A refused file stays where it is; only one that was read but could not be parsed as an
    // object is renamed below.
    if (stored.status == StoredFile::Status::Refused) {
        Log::Error("{0}: cannot be read: it {1}; the default bindings are used", path, stored.problem);
        return {};
    }
    const std::string* text = &stored.text;
    bool unusable = false;
    BindingOverrides o = Parse(*text, path, &unusable);
    if (unusable) {
        // Kept for a look, out of the way of the next save.
        std::error_code ec;
        // A failed rename is ignored: the file then stays in place and the defaults are used all
        // the same.
        std::filesystem::rename(path, path + ".corrupt", ec);
    }
    return o;
}

// unusable is set only when the whole document is rejected and is never cleared here, so the
// caller must start it at false. Bad single entries leave it alone.
BindingOverrides BindingOverrides::Parse(const std::string& text, const std::string& fileName,
                                         bool* unusable) {
    BindingOverrides o;
    std::string error;
    auto doc = JsonFile::Parse(text, error);
    if (!doc || !doc->is_object()) {
        Log::Error("{0}: {1}; the saved bindings are ignored and the defaults used", fileName,
                   doc ? "not a JSON object" : error);
        if (unusable) *unusable = true;
        return o;
    }
    auto bad = [&](const std::string& pointer, const std::string& why) {
        Log::Error("{0}: {1}: {2}; that binding keeps its default", fileName, pointer, why);
    };
    if (auto it = doc->find("buttons"); it != doc->end() && it->is_object()) {
        for (auto& [name, entry] : it->items()) {
            std::string at = "/buttons/" + name;
            if (!entry.is_object()) {
                bad(at, "not an object");
                continue;
            }
            ButtonKeys keys;
            bool ok = true;
            // An absent field stays None. One bad field drops the whole button, so a good "key"
            // beside a bad "pad" is not applied either.
            for (const char* field : {"key", "pad"}) {
                auto f = entry.find(field);
                if (f == entry.end()) continue;
                auto key = KeyAt(*f);
                bool wantPad = std::string(field) == "pad";
                // A valid name on the wrong side is rejected too, since ApplyTo replaces keys by
                // kind and would otherwise remove the wrong ones.
                if (!key || IsPadButton(*key) != wantPad) {
                    bad(at + "/" + field, "not a " + std::string(wantPad ? "pad button" : "key") + " name");
                    ok = false;
                    break;
                }
                (wantPad ? keys.pad : keys.key) = *key;
            }
            if (ok) o.buttons[name] = keys;
        }
    }
    if (auto it = doc->find("axes"); it != doc->end() && it->is_object()) {
        for (auto& [name, entry] : it->items()) {
            std::string at = "/axes/" + name;
            // None marks an absent direction and nullopt an unreadable one, so the test below can
            // accept a single direction yet reject a bad name. contains comes first because
            // operator[] on a mutable JSON object inserts a missing member.
            auto neg = entry.is_object() && entry.contains("negative") ? KeyAt(entry["negative"])
                                                                       : std::optional(KeyCode::None);
            auto pos = entry.is_object() && entry.contains("positive") ? KeyAt(entry["positive"])
                                                                       : std::optional(KeyCode::None);
            if (!entry.is_object() || !neg || !pos || (*neg == KeyCode::None && *pos == KeyCode::None)) {
                bad(at, "needs key names for \"negative\" and/or \"positive\"");
                continue;
            }
            o.axes[name] = {*neg, *pos};
        }
    }
    return o;
}

bool BindingOverrides::Save(const std::string& path) const {
    // Both sections are created up front, so they appear in the file even when there is nothing in
    // them.
    nlohmann::json doc = {
        {"version", kVersion}, {"buttons", nlohmann::json::object()}, {"axes", nlohmann::json::object()}};
    for (const auto& [name, k] : buttons) {
        nlohmann::json e = nlohmann::json::object();
        if (k.key != KeyCode::None) e["key"] = std::string(KeyCodeName(k.key));
        if (k.pad != KeyCode::None) e["pad"] = std::string(KeyCodeName(k.pad));
        doc["buttons"][name] = e;
    }
    for (const auto& [name, k] : axes) {
        nlohmann::json e = nlohmann::json::object();
        if (k.negative != KeyCode::None) e["negative"] = std::string(KeyCodeName(k.negative));
        if (k.positive != KeyCode::None) e["positive"] = std::string(KeyCodeName(k.positive));
        doc["axes"][name] = e;
    }
    std::error_code ec;
    // ec is not examined: whether the file can be written is decided by Open and Close, which
    // supply the error for the log.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written beside the file and renamed over it, so a crash leaves the old bindings or the new ones.
    OutputFile out;
    std::string error;
    if (out.Open(path, false, error)) {
        out.Write(doc.dump(2) + "\n");
        // Success is reported only once Close returns true; a failure in Open or Close falls
        // through to the log.
        if (out.Close(error)) return true;
    }
    Log::Error("{0}: the bindings could not be saved ({1})", path, error);
    return false;
}

// Works on a copy, so the same defaults can be used again after the player changes a choice.
InputBindings BindingOverrides::ApplyTo(const InputBindings& defaults) const {
    InputBindings b = defaults;
    for (const auto& [name, k] : buttons) {
        bool found = false;
        // The loop does not stop at the first match, so each binding with this name is changed.
        for (ButtonBinding& bb : b.buttons) {
            if (bb.name != name) continue;
            found = true;
            std::vector<KeyCode> kept;
            for (KeyCode key : bb.keys) {
                bool pad = IsPadButton(key);
                // Drops only the kind being replaced. Two keyboard keys and JoystickButton0 with
                // just a new key chosen leave JoystickButton0 here and end as the new key, then
                // JoystickButton0.
                if ((pad && k.pad != KeyCode::None) || (!pad && k.key != KeyCode::None)) continue;
                kept.push_back(key);
            }
            if (k.key != KeyCode::None) kept.insert(kept.begin(), k.key);
            if (k.pad != KeyCode::None) kept.push_back(k.pad);
            bb.keys = kept;
        }
        if (!found) Log::Error("Saved bindings: there is no button \"{0}\"; skipped", name);
    }
    for (const auto& [name, k] : axes) {
        bool found = false;
        for (AxisBinding& ab : b.axes) {
            // Mouse and pad entries may share the axis name; they are passed over, so a stick
            // keeps driving the axis after its keys are remapped.
            if (ab.name != name || ab.source != AxisSource::Keys) continue;
            found = true;
            // The alternative key is cleared as well, or the old one would still move the axis. A
            // direction without a choice keeps both of its default keys.
            if (k.negative != KeyCode::None) ab.negative = k.negative, ab.altNegative = KeyCode::None;
            if (k.positive != KeyCode::None) ab.positive = k.positive, ab.altPositive = KeyCode::None;
        }
        if (!found) Log::Error("Saved bindings: there is no key axis \"{0}\"; skipped", name);
    }
    return b;
}

} // namespace crumple
