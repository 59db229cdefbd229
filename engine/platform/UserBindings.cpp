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
    input.SetBindings(overrides.ApplyTo(input.fileBindings()));
    // A run that keeps the player's data as it was holds the new keys for this run only.
    if (!KeyValueStore::Shared().writable()) return true;
    return overrides.Save(Path());
}

} // namespace crumple
