#pragma once
// The player's own key and pad choices, kept in the user's data folder beside the preferences and laid
// over the bindings file's defaults at start. A remapped button gets the chosen keyboard key or pad
// button in place of the file's (its other kind stays); a remapped axis gets one key per direction in
// place of the file's two. A file that is not JSON is reported, moved aside and ignored (the defaults
// stand); a bad entry is reported with its JSON pointer and skipped, the rest still applies.
#include "engine/input/InputBindings.h"
#include "engine/input/KeyCode.h"
#include <cstdint>
#include <map>
#include <string>

namespace crumple {

class BindingOverrides {
public:
    static constexpr const char* kFileName = "bindings.json";
    // Every action's key and pad button take a few KB; a larger file is not one this game saved.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

    struct AxisKeys {
        KeyCode negative = KeyCode::None;
        KeyCode positive = KeyCode::None;
        bool operator==(const AxisKeys&) const = default;
    };
    struct ButtonKeys {
        KeyCode key = KeyCode::None; // keyboard (or mouse); None keeps the file's
        KeyCode pad = KeyCode::None; // pad button; None keeps the file's
        bool operator==(const ButtonKeys&) const = default;
    };

    std::map<std::string, ButtonKeys> buttons;
    std::map<std::string, AxisKeys> axes;

    bool empty() const { return buttons.empty() && axes.empty(); }
    bool operator==(const BindingOverrides&) const = default;

    static BindingOverrides Load(const std::string& path);
    static BindingOverrides Parse(const std::string& text, const std::string& fileName,
                                  bool* unusable = nullptr);
    // Written atomically (temp file, then rename); false (logged) when it cannot be.
    bool Save(const std::string& path) const;
    // `defaults` with these choices laid over; names the bindings do not have are reported and skipped.
    InputBindings ApplyTo(const InputBindings& defaults) const;

    static bool IsPadButton(KeyCode key);
};

} // namespace crumple
