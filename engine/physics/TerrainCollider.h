#pragma once
// A heightfield: samplesX × samplesZ heights (metres above the object's origin) covering the rectangle
// from the object's origin to (size.x, size.z) in its local x–z plane, like a terrain tile whose corner
// sits at the object. Row-major by z: height(ix, iz) = heights[iz × samplesX + ix].
#include "engine/physics/Collider.h"
#include <vector>

namespace crumple {

class TerrainCollider final : public Collider {
    CRUMPLE_COMPONENT(TerrainCollider)
public:
    static void Fields(FieldSet<TerrainCollider>& f) { f.Base<Collider>(); }
    // Returns false (and keeps the old data) when the grid is smaller than 2 × 2, the list does not match,
    // a height is not finite or the size is not positive.
    bool SetHeights(int samplesX, int samplesZ, std::vector<float> heights, Vector3 size);
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    // x and z: the tile's extent; y: the highest height.
    Vector3 terrainSize() const { return size_; }
    const std::vector<float>& heights() const { return heights_; }
    // World height of the surface under a world point (bilinear, clamped to the tile).
    float SampleHeight(Vector3 worldPosition) const;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 shapeCenter() const override;

private:
    int samplesX_ = 0;
    int samplesZ_ = 0;
    std::vector<float> heights_;
    Vector3 size_;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
};

} // namespace crumple
