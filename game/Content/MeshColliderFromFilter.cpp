/*
 * Copies the filter's mesh into the collider once, in Awake, so both components and the mesh must
 * be in place by then; otherwise it logs an error and leaves the collider as it was.
 */
#include "game/Content/MeshColliderFromFilter.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MeshColliderFromFilter)

void MeshColliderFromFilter::Awake() {
    auto* filter = GetComponent<MeshFilter>();
    auto* collider = GetComponent<MeshCollider>();
    if (!filter || !filter->sharedMesh() || !collider) {
        Log::Error("[{0}] MeshColliderFromFilter needs a MeshFilter with a mesh and a MeshCollider", name());
        return;
    }
    const Mesh& mesh = *filter->sharedMesh();
    std::vector<int> triangles;
    triangles.reserve(mesh.triangles().size());
    // The collider takes signed indices, so each one is converted.
    for (uint32_t index : mesh.triangles())
        triangles.push_back(static_cast<int>(index));
    collider->SetMesh(mesh.vertices(), std::move(triangles));
}

} // namespace crumple
