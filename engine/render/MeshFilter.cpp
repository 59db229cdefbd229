/*
 * Hands out an object's mesh, replacing the shared pointer with a private copy the first time
 * mesh() is called.
 */
#include "engine/render/MeshFilter.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MeshFilter)

void MeshFilter::SetSharedMesh(MeshPtr mesh) {
    sharedMesh_ = std::move(mesh);
    // The next mesh() call must copy again, or edits would reach the new asset.
    instanced_ = false;
}

const MeshPtr& MeshFilter::mesh() {
    if (!instanced_ && sharedMesh_) {
        auto copy = std::make_shared<Mesh>(*sharedMesh_);
        copy->name = sharedMesh_->name + " Instance";
        sharedMesh_ = std::move(copy);
        instanced_ = true;
    }
    return sharedMesh_;
}

} // namespace crumple
