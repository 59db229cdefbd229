#pragma once
// Where a wheel's ray meets the ground. The vehicle asks through this seam once per step for the box all
// its rays lie in, then once per wheel; a query that knows its ground's shape (a plane, a box, a mesh, a
// height field) can answer analytically instead of through the collision world.
#include "engine/physics/PhysicsWorldImpl.h"
#include <vector>

namespace crumple {

class WheelGroundQuery {
public:
    virtual ~WheelGroundQuery() = default;
    // The box [min, max] holds every ray of this step; `self` is the car's own body, which no ray hits.
    virtual void Prepare(const btVector3& min, const btVector3& max, const btCollisionObject* self) = 0;
    // The nearest solid hit on the layers in `layerMask` within `length` of `origin` along the unit
    // `direction`.
    virtual bool Cast(const btVector3& origin, const btVector3& direction, float length, int layerMask,
                      RawRayHit& hit) = 0;
};

// Rays through the physics world's own collision objects: the solid ones in the step's box, gathered once.
class WorldGroundQuery final : public WheelGroundQuery {
public:
    explicit WorldGroundQuery(PhysicsWorldImpl& world) : world_(world) {}
    void Prepare(const btVector3& min, const btVector3& max, const btCollisionObject* self) override;
    bool Cast(const btVector3& origin, const btVector3& direction, float length, int layerMask,
              RawRayHit& hit) override;

private:
    PhysicsWorldImpl& world_;
    std::vector<const btCollisionObject*> candidates_;
};

} // namespace crumple
