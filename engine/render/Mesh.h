#pragma once
// Triangle mesh with optional sub-meshes (one material slot each). CPU copy is always kept, so game code
// can read and bend vertices; `version()` changes on every edit so the GPU back-end knows to re-upload.
// Meshes are shared assets held by std::shared_ptr; a MeshFilter may own a per-object copy.
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Object.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crumple {

class Mesh : public Object {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
    Mesh(const Mesh& other) = default;

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const;
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    // Positions; when the count changes, attributes of the old count are dropped.
    void SetVertices(std::vector<Vector3> vertices);
    // Attribute arrays must be empty or match the vertex count; others are refused with an error.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetUVs(std::vector<Vector2> uv);
    bool SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // Triangle list of one sub-mesh. Indices beyond the vertex count are refused (nothing changes).
    bool SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
    const std::vector<uint32_t>& GetTriangles(int subMesh) const;
    std::vector<uint32_t> triangles() const; // all sub-meshes, in order
    int triangleCount() const;

    // Local-space box around the vertices; kept until RecalculateBounds (game code relies on that).
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals per vertex from the area-weighted normals of its triangles. They are worked out when
    // next read (the GL back-end's upload, or any reader), from the shape as it is then: a mesh that is
    // bent every step but never drawn (headless runs) never pays for them.
    void RecalculateNormals();

    void Clear();
    unsigned version() const { return version_; }

private:
    std::vector<Vector3> vertices_;
    void ComputeNormals() const;

    mutable std::vector<Vector3> normals_;
    mutable bool normalsPending_ = false;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<uint32_t>> subMeshes_;
    Bounds bounds_;
    unsigned version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace crumple
