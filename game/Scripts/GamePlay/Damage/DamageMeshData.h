#pragma once
// One deformable mesh of a vehicle: the undamaged and the working vertex positions (mesh-local), the mesh
// that is bent and shown, and the mesh collider kept in step with it.
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"
#include <vector>

namespace crumple {

struct DamageMeshData {
    Ref<crumple::Transform> Transform;
    Ref<crumple::MeshCollider> MeshCollider;
    bool Damaged = false; // vertices changed since the last upload
    std::vector<Vector3> InitialVerts;
    std::vector<Vector3> Verts;
    MeshPtr Mesh;
    // Triangles handed to the collider with every rebuild (shared, never copied).
    MeshCollider::IndexList ColliderTriangles;

    // The mesh goes with the object that showed it.
    bool MeshAlive() const { return Mesh && Transform; }
};

} // namespace crumple
