/*
 * Stores a capsule's dimensions after checking them, keeping the old value when a new one is
 * rejected, and turns them into a Bullet capsule along the chosen axis.
 */
#include "engine/physics/CapsuleCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::SetCenter(Vector3 c) {
    if (!c.IsFinite()) return Log::Error("[{0}] CapsuleCollider center is not finite", name());
    center_ = c;
    MarkShapeDirty();
}

void CapsuleCollider::SetRadius(float r) {
    if (!std::isfinite(r)) return Log::Error("[{0}] CapsuleCollider radius is not finite", name());
    radius_ = std::fabs(r);
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
    if (!std::isfinite(h)) return Log::Error("[{0}] CapsuleCollider height is not finite", name());
    height_ = std::fabs(h);
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    // The value indexes the scale vector in CreateShape, so it must stay within 0 to 2.
    if (axis < 0 || axis > 2)
        return Log::Error("[{0}] CapsuleCollider direction {1} is not 0, 1 or 2", name(), axis);
    direction_ = axis;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    Vector3 a(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    float along = a[direction_];
    // The cross-section has to stay round, so the larger of the two sideways scales sets the
    // radius.
    float across =
        direction_ == 0 ? std::fmax(a.y, a.z) : (direction_ == 1 ? std::fmax(a.x, a.z) : std::fmax(a.x, a.y));
    float r = std::fmax(radius_ * across, 1e-4f);
    // Bullet wants the length between the cap centres, not the full height. The defaults at scale
    // 1 give r = 0.5 and 2 − 1 = 1; at scale (2, 1, 1) r is 1 and the length 0, a sphere.
    float cylinder = std::fmax(height_ * along - 2.0f * r, 0.0f);
    if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

} // namespace crumple
