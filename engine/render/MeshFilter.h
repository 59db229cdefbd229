#pragma once
// Holds the mesh of an object. `sharedMesh` is the asset (possibly shared by many objects); `mesh()` gives
// this object its own copy on first access, so bending it leaves other objects alone.
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

class MeshFilter final : public Component {
    CRUMPLE_COMPONENT(MeshFilter)
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr mesh) : sharedMesh_(std::move(mesh)) {}
    // A clone shares what the original showed (even an instance copy) and makes its own copy when asked.
    MeshFilter(const MeshFilter& other) : Component(other), sharedMesh_(other.sharedMesh_) {}

    const MeshPtr& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(MeshPtr mesh);

    // This object's own mesh: copied from the shared one the first time; null when there is no mesh.
    const MeshPtr& mesh();
    void SetMesh(MeshPtr mesh) { SetSharedMesh(std::move(mesh)); }
    bool hasInstanceMesh() const { return instanced_; }

    // Authored: "mesh": "@meshes/name.json" (a generated shape, see MeshAsset).
    static void Fields(FieldSet<MeshFilter>& f) {
        f.AddProperty("mesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh);
    }

private:
    MeshPtr sharedMesh_;
    bool instanced_ = false;
};

} // namespace crumple
