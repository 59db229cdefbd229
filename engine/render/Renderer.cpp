#include "engine/render/Renderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Transform.h"
#include <array>

namespace crumple {

Renderer::Renderer(const Renderer& other)
    : Component(other), castShadows(other.castShadows), receiveShadows(other.receiveShadows),
      materials_(other.materials_), block_(other.block_) {}

Renderer::~Renderer() {
    if (auto registry = registry_.lock()) registry->Remove(this);
}

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    const Transform* t = transform();
    if (!t) return local;
    Matrix4x4 m = t->localToWorldMatrix();
    // Box of the eight transformed corners: centre moves with the matrix, extents by |M| (rotation+scale).
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e = local.extents;
    Vector3 we;
    for (int row = 0; row < 3; ++row)
        we[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    Bounds out;
    out.center = c;
    out.extents = we;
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
    materialsInstanced_ = false;
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (!materialsInstanced_) {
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
    visible_ = false;
}

} // namespace crumple
