/*
 * Binds the template references to their asset names and registers the record. The header only
 * forward-declares GroundDetection, so its full definition is included here, where the fields are
 * bound.
 */
#include "game/Scripts/Balance/ResourcesSettings.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"

namespace crumple {

void ResourcesSettings::Fields(FieldSet<ResourcesSettings>& f) {
    f.Add("PlayerControllerPrefab", &ResourcesSettings::PlayerControllerPrefab);
    f.Add("PlayerControllerPrefab_ForMobile", &ResourcesSettings::PlayerControllerPrefab_ForMobile);
    f.Add("KestrelMainCamera", &ResourcesSettings::KestrelMainCamera);
    f.Add("DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
}

CRUMPLE_REGISTER_RECORD(ResourcesSettings)

} // namespace crumple
