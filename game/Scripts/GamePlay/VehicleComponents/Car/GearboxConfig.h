#pragma once
// Authored gearbox description of a car; the constructor values are the fallbacks.
#include "engine/scene/FieldRegistry.h"
#include <vector>

namespace crumple {

struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;   // s without torque after an up-shift
    float ChangeDownGearTime = 0.2f; // s without torque after a down-shift
    bool AutomaticGearBox = true;
    std::vector<float> GearsRatio; // forward gears, first gear first
    float MainRatio = 0.0f;        // final drive, multiplied into every gear
    bool HasRGear = true;
    float ReversGearRatio = 0.0f; // entered positive; the table stores it negated
    static void Fields(FieldSet<GearboxConfig>& f) {
        f.Add("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime);
        f.Add("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime);
        f.Add("AutomaticGearBox", &GearboxConfig::AutomaticGearBox);
        f.Add("GearsRatio", &GearboxConfig::GearsRatio);
        f.Add("MainRatio", &GearboxConfig::MainRatio);
        f.Add("HasRGear", &GearboxConfig::HasRGear);
        f.Add("ReversGearRatio", &GearboxConfig::ReversGearRatio);
    }
};

} // namespace crumple
