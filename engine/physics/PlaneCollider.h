#pragma once
// An infinite static plane through the object's origin, facing the object's up axis: the cheapest ground.
#include "engine/physics/Collider.h"

namespace crumple {

class PlaneCollider final : public Collider {
    CRUMPLE_COMPONENT(PlaneCollider)
public:
    static void Fields(FieldSet<PlaneCollider>& f) { f.Base<Collider>(); }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
};

} // namespace crumple
