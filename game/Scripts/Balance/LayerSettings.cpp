/*
 * Binds the three fields to their asset names as layer masks, not plain integers, and registers
 * the record.
 */
#include "game/Scripts/Balance/LayerSettings.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

void LayerSettings::Fields(FieldSet<LayerSettings>& f) {
    f.AddLayerMask("ResetCarTrigger", &LayerSettings::ResetCarTrigger);
    f.AddLayerMask("RoadMask", &LayerSettings::RoadMask);
    f.AddLayerMask("VehicleMask", &LayerSettings::VehicleMask);
}

CRUMPLE_REGISTER_RECORD(LayerSettings)

} // namespace crumple
