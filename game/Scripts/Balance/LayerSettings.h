#pragma once
// Three authored layer masks kept with the settings; no game code reads them.
#include "engine/scene/FieldSet.h"

namespace crumple {

class LayerSettings {
public:
    int ResetCarTrigger = 0;
    int RoadMask = 0;
    int VehicleMask = 0;

    static void Fields(FieldSet<LayerSettings>& f);
};

} // namespace crumple
