#pragma once
// Game-wide choices from the settings asset: how speeds are shown, the layer of AI detection, and the
// vehicles the game controller may spawn.
#include "engine/scene/FieldSet.h"
#include "game/Scripts/Utils/Layer.h"
#include <vector>

namespace crumple {

class VehicleController;

enum class MeasurementSystem { KM = 0, Mile = 1 };

class GameSettings {
public:
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM; // KM shows km/h, Mile shows mph
    Layer LayerForAiDetection; // vehicles' AI detection boxes and the AI drivers' rays
    std::vector<Ref<VehicleController>> AvailableVehicles; // vehicle templates the game controller may spawn

    // True when the running engine reports a mobile platform (a phone build, or --mobile).
    static bool IsMobilePlatform();

    static void Fields(FieldSet<GameSettings>& f);
};

} // namespace crumple
