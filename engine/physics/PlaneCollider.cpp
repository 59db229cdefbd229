/*
 * Supplies an endless plane through the local origin with normal +Y; the scale goes unused, since
 * scaling leaves it unchanged.
 */
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PlaneCollider)

std::unique_ptr<btCollisionShape> PlaneCollider::CreateShape(Vector3) const {
    return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

} // namespace crumple
