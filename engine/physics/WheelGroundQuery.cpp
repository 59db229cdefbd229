/*
 * Gathers ray candidates within a box, then casts rays against that list alone; Prepare must
 * therefore run first, with a box that covers the rays.
 */
#include "engine/physics/WheelGroundQuery.h"

namespace crumple {

void WorldGroundQuery::Prepare(const btVector3& min, const btVector3& max, const btCollisionObject* self) {
    world_.CollectRayCandidates(min, max, self, candidates_);
}

bool WorldGroundQuery::Cast(const btVector3& origin, const btVector3& direction, float length, int layerMask,
                            RawRayHit& hit) {
    return world_.RayAgainst(candidates_, origin, direction, length, layerMask, hit);
}

} // namespace crumple
