/*
 * Checks and stores a box's centre and size, marks the shape dirty on each accepted change, and
 * builds a Bullet box from the size and a given scale.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::SetCenter(Vector3 c) {
    if (!c.IsFinite()) return Log::Error("[{0}] BoxCollider center is not finite", name());
    center_ = c;
    MarkShapeDirty();
}

void BoxCollider::SetSize(Vector3 s) {
    if (!s.IsFinite()) return Log::Error("[{0}] BoxCollider size is not finite", name());
    size_ = Vector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    MarkShapeDirty();
}

// Bullet takes half extents: size (2, 1, 1) at scale (1, −3, 1) gives (1, 1.5, 0.5). The floor of
// 1e-4 keeps a zero size or scale from making a box with no thickness.
std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    Vector3 half =
        Vector3::Scale(size_, Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z))) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f))));
    // Keep the margin inside small boxes so they are not inflated.
    float smallest = std::fmin(half.x, std::fmin(half.y, half.z));
    if (smallest < 0.08f) shape->setMargin(std::fmax(smallest * 0.5f, 1e-4f));
    return shape;
}

} // namespace crumple
