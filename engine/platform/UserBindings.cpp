/*
 * Loads, applies and saves the player's binding overrides, kept in a file next to the key-value
 * store's own.
 */
#include "engine/platform/UserBindings.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/KeyValueStore.h"

namespace crumple {

std::string UserBindings::Path() {
    return (KeyValueStore::Shared().path().parent_path() / BindingOverrides::kFileName).string();
}

BindingOverrides UserBindings::ApplySaved(InputSystem& input) {
    BindingOverrides saved = BindingOverrides::Load(Path());
    if (!saved.empty()) input.SetBindings(saved.ApplyTo(input.fileBindings()));
    return saved;
}

bool UserBindings::Apply(InputSystem& input, const BindingOverrides& overrides) {
    // Built from the file's defaults, not from the bindings in use, so an override that was
    // removed falls back to its default.
    input.SetBindings(overrides.ApplyTo(input.fileBindings()));
    return overrides.Save(Path());
}

} // namespace crumple
