/*
 * Turns a grid of heights into a Bullet heightfield and answers height queries from the same grid.
 * SetHeights checks its whole input before it changes a member, then records the height range and
 * marks the shape dirty. CreateShape and shapeCenter both rely on that range, so the samples, the
 * range and the size must change together.
 */
#include "engine/physics/TerrainCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TerrainCollider)
namespace {

// A base class rather than a member: bases are built in order, so the vector exists before
// heights.data() is handed to Bullet's constructor, and it outlives that base on destruction.
struct HeightDataHolder {
    std::vector<float> heights;
};

// Bullet's heightfield reads the caller's array: the shape keeps its own copy.
class OwnedHeightfieldShape : private HeightDataHolder, public btHeightfieldTerrainShape {
public:
    OwnedHeightfieldShape(int nx, int nz, std::vector<float> h, float minH, float maxH)
        : HeightDataHolder{std::move(h)},
          btHeightfieldTerrainShape(nx, nz, heights.data(), 1.0f, minH, maxH, 1, PHY_FLOAT, false) {}
};

} // namespace

bool TerrainCollider::SetHeights(int samplesX, int samplesZ, std::vector<float> heights, Vector3 size) {
    // The cast widens the product to size_t, so a large grid cannot overflow int; the tests before
    // it have already ruled out negative counts.
    if (samplesX < 2 || samplesZ < 2 || heights.size() != static_cast<size_t>(samplesX) * samplesZ) {
        Log::Error("[{0}] TerrainCollider needs at least 2 x 2 samples and one height each (got {1} x {2}, "
                   "{3} heights)",
                   name(), samplesX, samplesZ, heights.size());
        return false;
    }
    if (!size.IsFinite() || size.x <= 0 || size.z <= 0) {
        Log::Error("[{0}] TerrainCollider size must be finite and positive", name());
        return false;
    }
    for (float h : heights)
        if (!std::isfinite(h)) {
            Log::Error("[{0}] TerrainCollider has a height that is not finite", name());
            return false;
        }
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    heights_ = std::move(heights);
    auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *mn;
    maxHeight_ = *mx;
    // The caller's size.y is not used; the highest sample takes its place.
    size_ = Vector3(size.x, maxHeight_, size.z);
    MarkShapeDirty();
    return true;
}

Vector3 TerrainCollider::shapeCenter() const {
    // Bullet centres a heightfield on its origin, halfway between the lowest and highest sample.
    return Vector3(size_.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f, size_.z * 0.5f);
}

float TerrainCollider::SampleHeight(Vector3 worldPosition) const {
    if (heights_.empty()) return transform()->position().y;
    Vector3 local = transform()->InverseTransformPoint(worldPosition);
    float fx = Mathf::Clamp(local.x / size_.x, 0.0f, 1.0f) * (samplesX_ - 1);
    float fz = Mathf::Clamp(local.z / size_.z, 0.0f, 1.0f) * (samplesZ_ - 1);
    // Stops at the last cell so that ix + 1 stays inside the grid. With 5 samples, the far edge
    // gives fx = 4, ix = 3 and tx = 1, which is exactly the last sample.
    int ix = std::min(static_cast<int>(fx), samplesX_ - 2);
    int iz = std::min(static_cast<int>(fz), samplesZ_ - 2);
    float tx = fx - ix, tz = fz - iz;
    auto h = [&](int x, int z) { return heights_[static_cast<size_t>(z) * samplesX_ + x]; };
    float a = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
    float b = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
    return transform()->TransformPoint(Vector3(local.x, a + (b - a) * tz, local.z)).y;
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(Vector3 scale) const {
    // No shape until SetHeights has succeeded once.
    if (heights_.empty()) return nullptr;
    auto shape =
        std::make_unique<OwnedHeightfieldShape>(samplesX_, samplesZ_, heights_, minHeight_, maxHeight_);
    // The grid is built one unit apart and stretched here: 5 samples across 100 m have 4 gaps, so
    // x is scaled by 25.
    shape->setLocalScaling(btVector3(size_.x * std::fabs(scale.x) / (samplesX_ - 1), std::fabs(scale.y),
                                     size_.z * std::fabs(scale.z) / (samplesZ_ - 1)));
    return shape;
}

} // namespace crumple
