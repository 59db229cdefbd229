/*
 * Gives an object a capsule to collide with, set by a local centre, a radius, a full height and an
 * axis number. The inherited collider machinery asks CreateShape for the Bullet shape and
 * shapeCenter for its place in the object's frame.
 */
#pragma once
#include "engine/core/WorldLimits.h"
#include "engine/physics/Collider.h"

namespace crumple {

class CapsuleCollider final : public Collider {
    CRUMPLE_COMPONENT(CapsuleCollider)
public:
    static void Fields(FieldSet<CapsuleCollider>& f) {
        f.Base<Collider>();
        f.AddProperty("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter,
                      {-WorldLimits::kMaxCoordinateM, WorldLimits::kMaxCoordinateM});
        f.AddProperty("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius,
                      {0.0, WorldLimits::kMaxSizeM});
        f.AddProperty("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight,
                      {0.0, WorldLimits::kMaxSizeM});
        f.AddProperty("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
    }
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Full height including both caps (at least 2 × radius).
    float height() const { return height_; }
    void SetHeight(float h);
    // Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    // Unscaled: the caller applies the object's scale to it.
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_;
    // With the default height of 2, the two caps take 2 × 0.5 = 1 and leave a straight middle part
    // 1 long.
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace crumple
