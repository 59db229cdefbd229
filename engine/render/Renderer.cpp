/*
 * Supplies a renderer's world-space box, its materials and its membership in the render registry.
 * bounds() caches the world transform and rebuilds it only when the parent chain's signature
 * changes. Materials stay shared until materials() or material() is called, which swaps in private
 * copies. OnEnable joins the registry; OnDisable and the destructor leave it.
 */
#include "engine/render/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <cstdint>
#include <cstring>

namespace crumple {

// The registry link, cached transform and instanced flag are not copied. Material pointers are, so
// a clone shares even the copies the original made for itself.
Renderer::Renderer(const Renderer& other)
    : Component(other), castShadows(other.castShadows), receiveShadows(other.receiveShadows),
      materials_(other.materials_), block_(other.block_) {}

Renderer::~Renderer() {
    if (auto registry = registry_.lock()) registry->Remove(this);
}

namespace {
// Affine local-to-world as a 3x3 linear part and a translation; cheaper than 4x4 products, and culling
// asks for every renderer's box every frame.
struct Affine {
    float m[3][3];
    Vector3 t;
};

// Builds the rotation matrix of a unit quaternion and scales its columns, so scale acts before
// rotation. With a 90 degree turn about Z and scale (2, 1, 1), m[0][0] is 0 and m[1][0] is 2:
// local X ends up along Y at twice the length.
Affine LocalAffine(const Transform& tr) {
    Quaternion q = tr.localRotation();
    Vector3 s = tr.localScale();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Affine a;
    a.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
    a.m[0][1] = 2 * (xy - wz) * s.y;
    a.m[0][2] = 2 * (xz + wy) * s.z;
    a.m[1][0] = 2 * (xy + wz) * s.x;
    a.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
    a.m[1][2] = 2 * (yz - wx) * s.z;
    a.m[2][0] = 2 * (xz - wy) * s.x;
    a.m[2][1] = 2 * (yz + wx) * s.y;
    a.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
    a.t = tr.localPosition();
    return a;
}

Affine WorldAffine(const Transform& tr) {
    Affine local = LocalAffine(tr);
    const Transform* parent = tr.parent();
    if (!parent) return local;
    // Recurses up to the root, then applies the parent after the local transform; the child's
    // offset is therefore turned and scaled by the parent too.
    Affine p = WorldAffine(*parent);
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = p.m[i][0] * local.m[0][j] + p.m[i][1] * local.m[1][j] + p.m[i][2] * local.m[2][j];
        r.t[i] = p.m[i][0] * local.t.x + p.m[i][1] * local.t.y + p.m[i][2] * local.t.z + p.t[i];
    }
    return r;
}

// Changes whenever a transform on the chain to the root changes or the chain itself does.
unsigned ChainSignature(const Transform* t) {
    unsigned sum = 0;
    // Multiplying by 31 at each step makes the order of the chain count, and the address tells
    // apart parents with equal versions. Unsigned overflow simply wraps.
    for (; t; t = t->parent())
        sum = sum * 31u + t->version() * 2654435761u +
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(t) >> 4);
    return sum;
}
static_assert(sizeof(Affine) == 12 * sizeof(float), "the cached world transform holds one Affine");
} // namespace

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    const Transform* t = transform();
    if (!t) return local;
    unsigned signature = ChainSignature(t);
    Affine a;
    if (hasWorld_ && signature == worldSignature_) {
        std::memcpy(&a, world_, sizeof(a));
    } else {
        a = WorldAffine(*t);
        std::memcpy(world_, &a, sizeof(a));
        worldSignature_ = signature;
        hasWorld_ = true;
    }
    // The box of the eight transformed corners: the centre moves with the transform, the extents by |M|.
    Bounds out;
    // Absolute values keep extents positive: a 90 degree turn about Z takes extents (2, 1, 1) to
    // (1, 2, 1), where the signed sum would give -1 for x.
    const Vector3 c = local.center, e = local.extents;
    for (int i = 0; i < 3; ++i) {
        out.center[i] = a.m[i][0] * c.x + a.m[i][1] * c.y + a.m[i][2] * c.z + a.t[i];
        out.extents[i] = std::fabs(a.m[i][0]) * e.x + std::fabs(a.m[i][1]) * e.y + std::fabs(a.m[i][2]) * e.z;
    }
    return out;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    materials_ = std::move(materials);
    materialsInstanced_ = false;
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
    // Clearing the flag makes the next materials() call copy every slot again, not just the first.
    materialsInstanced_ = false;
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (!materialsInstanced_) {
        // Empty slots stay null, so callers must check each entry.
        for (auto& m : materials_)
            if (m) m = std::make_shared<Material>(*m);
        materialsInstanced_ = true;
    }
    return materials_;
}

MaterialPtr Renderer::material() {
    const auto& all = materials();
    return all.empty() ? nullptr : all[0];
}

void Renderer::OnEnable() {
    if (registry_.lock()) return;
    if (auto registry = RenderRegistry::Find()) registry->Add(this);
}

void Renderer::OnDisable() {
    if (auto registry = registry_.lock()) registry->Remove(this);
    // Resets the flag here because a renderer that has left the registry is no longer in the
    // culled list.
    visible_ = false;
}

bool Renderer::isVisible() const {
    return Culling::SeenByAnyCamera(*this, Camera::allCameras());
}

} // namespace crumple
