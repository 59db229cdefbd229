/*
 * Keeps a sphere's centre and radius, marks the shape dirty on each accepted change, and builds
 * the Bullet sphere from the radius and scale.
 */
#include "engine/physics/SphereCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::SetCenter(Vector3 c) {
    if (!c.IsFinite()) return Log::Error("[{0}] SphereCollider center is not finite", name());
    center_ = c;
    MarkShapeDirty();
}

void SphereCollider::SetRadius(float r) {
    if (!std::isfinite(r)) return Log::Error("[{0}] SphereCollider radius is not finite", name());
    radius_ = std::fabs(r);
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
    float s = std::fmax(std::fabs(scale.x), std::fmax(std::fabs(scale.y), std::fabs(scale.z)));
    return std::make_unique<btSphereShape>(std::fmax(radius_ * s, 1e-4f));
}

} // namespace crumple
