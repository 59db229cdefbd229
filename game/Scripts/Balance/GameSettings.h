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
    // Real seconds of play from one advert to the next at the least (the advertising service's frequency
    // cap); every place that asks for a break still asks.
    float AdIntervalSeconds = 180.0f;

    // True when the running engine reports a mobile platform (a phone build, or --mobile).
    static bool IsMobilePlatform();

    // The units speeds are shown in: the player's choice from the settings screen (the key
    // "MeasurementSystem", 0 km/h, 1 mph) when made, else the settings asset's.
    static constexpr const char* kMeasurementSystemKey = "MeasurementSystem";
    static MeasurementSystem CurrentMeasurementSystem();
    static void SetMeasurementSystem(MeasurementSystem system);

    static void Fields(FieldSet<GameSettings>& f);
};

} // namespace crumple
