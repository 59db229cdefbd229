/*
 * A sphere described by a local centre and a radius, registered as range-limited properties and
 * turned into a Bullet shape for a given scale by CreateShape.
 */
#pragma once
#include "engine/core/WorldLimits.h"
#include "engine/physics/Collider.h"

namespace crumple {

class SphereCollider final : public Collider {
    CRUMPLE_COMPONENT(SphereCollider)
public:
    static void Fields(FieldSet<SphereCollider>& f) {
        f.Base<Collider>();
        // Both properties are bound to their setters, not to the raw fields, so a write through
        // the field set runs the same code as a direct call.
        f.AddProperty("center", &SphereCollider::center, &SphereCollider::SetCenter,
                      {-WorldLimits::kMaxCoordinateM, WorldLimits::kMaxCoordinateM});
        f.AddProperty("radius", &SphereCollider::radius, &SphereCollider::SetRadius,
                      {0.0, WorldLimits::kMaxSizeM});
    }
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    // Scaled by the largest component of the object's world scale.
    float radius() const { return radius_; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

} // namespace crumple
