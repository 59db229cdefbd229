/*
 * Ties the name of each surface field to the member that holds its value, so the field registry
 * can reach a record's data by name; renaming a string here changes the name the registry knows.
 */
#include "game/Scripts/GamePlay/GroundDetection/GroundConfig.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

void GroundConfig::Fields(FieldSet<GroundConfig>& f) {
    f.Add("Caption", &GroundConfig::Caption);
    f.Add("GroundType", &GroundConfig::GroundType);
    f.Add("IdleParticles", &GroundConfig::IdleParticles);
    f.Add("SlipParticles", &GroundConfig::SlipParticles);
    f.Add("TemperatureDependent", &GroundConfig::TemperatureDependent);
    f.Add("SpeedDependent", &GroundConfig::SpeedDependent);
    f.Add("WheelStiffness", &GroundConfig::WheelStiffness);
}

} // namespace crumple
