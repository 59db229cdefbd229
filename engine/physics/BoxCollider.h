/*
 * Gives an object a box to collide with: the local centre and full size are exposed as properties,
 * and the inherited collider machinery asks CreateShape for the matching Bullet shape.
 */
#pragma once
#include "engine/core/WorldLimits.h"
#include "engine/physics/Collider.h"

namespace crumple {

class BoxCollider final : public Collider {
    CRUMPLE_COMPONENT(BoxCollider)
public:
    static void Fields(FieldSet<BoxCollider>& f) {
        f.Base<Collider>();
        f.AddProperty("center", &BoxCollider::center, &BoxCollider::SetCenter,
                      {-WorldLimits::kMaxCoordinateM, WorldLimits::kMaxCoordinateM});
        f.AddProperty("size", &BoxCollider::size, &BoxCollider::SetSize, {0.0, WorldLimits::kMaxSizeM});
    }
    // Centre and full size in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    // Returned unscaled, because the caller applies the object's scale; scaling here too would
    // apply it twice.
    Vector3 shapeCenter() const override { return center_; }

private:
    Vector3 center_;
    Vector3 size_ = Vector3::one();
};

} // namespace crumple
