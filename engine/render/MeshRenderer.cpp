#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshFilter.h"

namespace crumple {

MeshFilter* MeshRenderer::filter() const {
    return gameObject() ? GetComponent<MeshFilter>() : nullptr;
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
