#pragma once
// Collects flat-shaded faces into a mesh: every face gets its own vertices so low-poly shapes read crisply
// and denting moves coincident corners alike (they sit at the same place). Used by the generic shapes
// here and by the game's own generators (car bodies and the like).
#include "engine/render/Mesh.h"
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace crumple {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>(std::move(name))) {}

    // Corners in order around the face; winding is chosen so the face looks towards `outward`.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, int subMesh = 0) {
        Vector3 n = Vector3::Cross(b - a, c - a) + Vector3::Cross(c - a, d - a);
        if (Vector3::Dot(n, outward) < 0.0f) {
            std::swap(b, d);
            n = -n;
        }
        Face(n.sqrMagnitude() > 1e-12f ? n : outward, subMesh, {a, b, c, d});
    }
    void Tri(Vector3 a, Vector3 b, Vector3 c, Vector3 outward, int subMesh = 0) {
        Vector3 n = Vector3::Cross(b - a, c - a);
        if (Vector3::Dot(n, outward) < 0.0f) {
            std::swap(b, c);
            n = -n;
        }
        Face(n.sqrMagnitude() > 1e-12f ? n : outward, subMesh, {a, b, c});
    }

    MeshPtr Finish() {
        mesh_->SetVertices(std::move(verts_));
        mesh_->SetNormals(std::move(normals_));
        mesh_->SetUVs(std::move(uv_));
        mesh_->SetSubMeshCount(static_cast<int>(tris_.size()));
        for (size_t i = 0; i < tris_.size(); ++i)
            mesh_->SetTriangles(std::move(tris_[i]), static_cast<int>(i));
        mesh_->RecalculateBounds();
        return mesh_;
    }
    void ReserveSubMeshes(int n) {
        if (static_cast<int>(tris_.size()) < n) tris_.resize(n);
    }

private:
    void Face(Vector3 normal, int subMesh, std::initializer_list<Vector3> corners) {
        ReserveSubMeshes(subMesh + 1);
        Vector3 n = normal.normalized();
        uint32_t base = static_cast<uint32_t>(verts_.size());
        // Planar UVs from the dominant axis of the face.
        float ax = std::fabs(n.x), ay = std::fabs(n.y);
        for (const Vector3& p : corners) {
            verts_.push_back(p);
            normals_.push_back(n);
            uv_.push_back(ax > ay ? Vector2(p.z, p.y)
                                  : (ay >= std::fabs(n.z) ? Vector2(p.x, p.z) : Vector2(p.x, p.y)));
        }
        auto& t = tris_[subMesh];
        t.insert(t.end(), {base, base + 1, base + 2});
        if (corners.size() == 4) t.insert(t.end(), {base, base + 2, base + 3});
    }

    MeshPtr mesh_;
    std::vector<Vector3> verts_, normals_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<uint32_t>> tris_;
};

} // namespace crumple
