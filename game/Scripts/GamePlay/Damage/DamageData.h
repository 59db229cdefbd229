#pragma once
// One queued damage record: a contact point of a collision, waiting to be applied to the vehicle.
#include "engine/core/Vector3.h"

namespace crumple {

struct DamageData {
    Vector3 DamagePoint;           // world
    Vector3 DamageForce;           // world: the relative velocity, or the scaled impulse of a long contact
    Vector3 SurfaceNormal;         // world: judges how head-on the hit is
    float MassFactor = 1.0f;       // weakening for light colliders, 0..1
    float DamageMultiplier = 1.0f; // 1 / the number of contact points taken from the collision
};

} // namespace crumple
