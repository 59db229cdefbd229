#include "engine/physics/PlaneCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace crumple {

std::unique_ptr<btCollisionShape> PlaneCollider::CreateShape(Vector3) const {
    return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

} // namespace crumple
