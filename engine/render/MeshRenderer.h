#pragma once
// Draws the mesh of the MeshFilter on the same object, one material per sub-mesh (the last material repeats
// when there are fewer materials than sub-meshes).
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace crumple {

class Mesh;

class MeshRenderer : public Renderer {
    CRUMPLE_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other) : Renderer(other) {}

    Bounds localBounds() const override;
    // The mesh drawn: the filter's current mesh (its instance copy once it has one).
    Mesh* drawnMesh() const;
    MeshFilter* filter() const;

    static void Fields(FieldSet<MeshRenderer>& f) { f.Base<Renderer>(); }

private:
    // The filter on the same object, looked up once (culling asks every frame); re-found if it goes.
    mutable Ref<MeshFilter> filter_;
};

} // namespace crumple
