#pragma once
// One deformable mesh of a vehicle: the undamaged and the working vertex positions (mesh-local), the mesh
// that is bent and shown, and the mesh collider kept in step with it.
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"
#include <algorithm>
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

    // The largest squared distance of a working vertex from its undamaged place. Kept up as vertices
    // move, so reading it every step costs nothing; a full scan happens only after the largest one may
    // have shrunk.
    float DentSqrMax() const {
        if (dentStale_) {
            dentSqrMax_ = 0.0f;
            for (size_t i = 0; i < Verts.size(); ++i)
                dentSqrMax_ = std::max(dentSqrMax_, DentSqr(i));
            dentStale_ = false;
        }
        return dentSqrMax_;
    }
    float DentSqr(size_t i) const { return (Verts[i] - InitialVerts[i]).sqrMagnitude(); }
    // Vertex i has moved; `before` is its DentSqr before the move.
    void NoteMoved(size_t i, float before) {
        if (dentStale_) return;
        const float after = DentSqr(i);
        if (after >= before)
            dentSqrMax_ = std::max(dentSqrMax_, after);
        else if (before >= dentSqrMax_)
            dentStale_ = true;
    }
    // Every vertex was just set; `largest` is the largest DentSqr among them.
    void NoteAllMoved(float largest) { dentSqrMax_ = largest, dentStale_ = false; }

private:
    mutable float dentSqrMax_ = 0.0f;
    mutable bool dentStale_ = true;
};

} // namespace crumple
