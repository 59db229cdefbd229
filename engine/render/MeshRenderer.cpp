/*
 * Finds the mesh to draw through a cached MeshFilter; without a filter or a mesh, the bounds are
 * default-constructed.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshFilter.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MeshRenderer)

MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = filter_.get()) return f;
    if (!gameObject()) return nullptr;
    // Repeated while nothing is cached, so a filter added later is still found.
    filter_ = GetComponent<MeshFilter>();
    return filter_.get();
}

Mesh* MeshRenderer::drawnMesh() const {
    MeshFilter* f = filter();
    return f ? f->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::localBounds() const {
    Mesh* mesh = drawnMesh();
    return mesh ? mesh->bounds() : Bounds();
}

} // namespace crumple
