/*
 * Keeps a mesh's per-vertex arrays in step with its positions and checks index lists before
 * storing them. Positions go in first, because attributes and triangles are checked against the
 * vertex count of that moment. Accepted edits to this data raise version_, while recomputing the
 * bounds does not. Normals are lazy: RecalculateNormals only sets a flag, and the next call to
 * normals() does the work.
 */
#include "engine/render/Mesh.h"
#include "engine/core/Log.h"

namespace crumple {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    // With an unchanged count the attributes stay, so a bent mesh keeps its old normals until they
    // are set or recalculated.
    if (vertices.size() != vertices_.size()) {
        normals_.clear();
        normalsPending_ = false;
        uv_.clear();
        colors_.clear();
    }
    vertices_ = std::move(vertices);
    ++version_;
}

namespace {
template <typename T>
bool SetAttribute(std::vector<T>& target, std::vector<T> values, size_t count, const std::string& mesh,
                  const char* what) {
    // An empty array passes at any vertex count and clears the attribute; a refused one leaves the
    // old values and the version alone.
    if (!values.empty() && values.size() != count) {
        Log::Error("[{0}] Mesh {1}: {2} values for {3} vertices, ignored", mesh, what, values.size(), count);
        return false;
    }
    target = std::move(values);
    return true;
}
} // namespace

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    bool ok = SetAttribute(normals_, std::move(normals), vertices_.size(), name, "normals");
    // Explicit normals cancel a pending recalculation, which would otherwise overwrite them on the
    // next read.
    if (ok) normalsPending_ = false, ++version_;
    return ok;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
    bool ok = SetAttribute(uv_, std::move(uv), vertices_.size(), name, "uv");
    if (ok) ++version_;
    return ok;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    bool ok = SetAttribute(colors_, std::move(colors), vertices_.size(), name, "colors");
    if (ok) ++version_;
    return ok;
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(static_cast<size_t>(std::max(count, 0)));
    ++version_;
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
    if (subMesh < 0) {
        Log::Error("[{0}] Mesh sub-mesh index {1} is negative", name, subMesh);
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("[{0}] Mesh triangle list of {1} indices is not a multiple of 3", name, indices.size());
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= vertices_.size()) {
            Log::Error("[{0}] Mesh triangle index {1} is out of range ({2} vertices)", name, i,
                       vertices_.size());
            return false;
        }
    }
    // Skipped slots are filled with empty lists: setting sub-mesh 2 on a mesh without any also
    // creates 0 and 1.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
    ++version_;
    return true;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<uint32_t> none;
    if (subMesh < 0 || subMesh >= subMeshCount()) return none;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

std::vector<uint32_t> Mesh::triangles() const {
    std::vector<uint32_t> all;
    for (auto& s : subMeshes_)
        all.insert(all.end(), s.begin(), s.end());
    return all;
}

int Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes_)
        n += s.size() / 3;
    return static_cast<int>(n);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies away from it.
    Vector3 mn = vertices_[0], mx = vertices_[0];
    for (const Vector3& v : vertices_) {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
    }
    bounds_.SetMinMax(mn, mx);
}

const std::vector<Vector3>& Mesh::normals() const {
    if (normalsPending_) ComputeNormals();
    return normals_;
}

void Mesh::RecalculateNormals() {
    // The version rises now, before the normals exist, so a reader that compares versions knows to
    // fetch them again.
    normalsPending_ = true;
    ++version_;
}

void Mesh::ComputeNormals() const {
    normalsPending_ = false;
    std::vector<Vector3> n(vertices_.size(), Vector3::zero());
    for (auto& s : subMeshes_) {
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            uint32_t a = s[t], b = s[t + 1], c = s[t + 2];
            // Left-handed, clockwise front faces: cross(b - a, c - a) points out of the front.
            Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // a face of area 2 pulls a shared vertex twice as hard as one of area 1.
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    for (Vector3& v : n)
        v = v.normalized();
    normals_ = std::move(n);
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    normalsPending_ = false;
    uv_.clear();
    colors_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    ++version_;
}

} // namespace crumple
