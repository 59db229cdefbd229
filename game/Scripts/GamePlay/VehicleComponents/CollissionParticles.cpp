/*
 * Binds the settings of a collision effect to their authored names, with the layer bits registered
 * as a mask rather than as a plain integer.
 */
#include "game/Scripts/GamePlay/VehicleComponents/CollissionParticles.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

void CollissionParticles::Fields(FieldSet<CollissionParticles>& f) {
    f.Add("Particles", &CollissionParticles::Particles);
    f.AddLayerMask("CollisionLayer", &CollissionParticles::CollisionLayer);
    f.Add("MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision);
    f.Add("MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
}

} // namespace crumple
