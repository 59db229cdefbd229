/*
 * Binds the two nested settings records to the root asset's field names and registers the root.
 */
#include "game/Scripts/Balance/Settings.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

void Settings::Fields(FieldSet<Settings>& f) {
    f.Add("GameSettings", &Settings::GameSettings);
    f.Add("ResourcesSettings", &Settings::ResourcesSettings);
}

CRUMPLE_REGISTER_RECORD(Settings)

} // namespace crumple
