#pragma once
// One authored collision effect: used for hits on objects whose layer is in the mask and whose strength
// (impact speed along the contact normal, m/s) is at least the minimum and below the maximum.
#include "engine/scene/Object.h"

namespace crumple {

class ParticleSystem;
template <typename T> class FieldSet;

struct CollissionParticles {
    Ref<ParticleSystem> Particles;
    int CollisionLayer = ~0; // layer bits
    float MinMagnitudeCollision = 0.0f;
    float MaxMagnitudeCollision = 0.0f;

    static void Fields(FieldSet<CollissionParticles>& f);
};

} // namespace crumple
