/*
 * Builds a renderable grid mesh from the terrain's data and answers height queries in world space.
 * GetMesh() caches its result under the data's pointer and version, and samples heights, normals
 * and blended colours from the data when either differs. Without data, heights are 0, the box is
 * empty and the mesh is null.
 */
#include "engine/render/Terrain.h"
#include "engine/scene/Transform.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Terrain)

Vector3 Terrain::GetPosition() const {
    return transform() ? transform()->position() : Vector3::zero();
}

float Terrain::SampleHeight(Vector3 worldPosition) const {
    if (!terrainData) return 0.0f;
    Vector3 origin = GetPosition();
    // Only the object's position is taken off and added back; its rotation and scale do not enter
    // the result.
    return origin.y +
           terrainData->GetInterpolatedHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

Bounds Terrain::localBounds() const {
    if (!terrainData) return {};
    Vector3 s = terrainData->size;
    // The origin is a corner, not the middle: size (100, 10, 100) puts the centre at (50, 5, 50).
    return Bounds(s * 0.5f, s);
}

const MeshPtr& Terrain::GetMesh() {
    if (!terrainData) {
        mesh_.reset();
        return mesh_;
    }
    // The pointer is compared as well because two data objects can carry the same version number.
    if (mesh_ && builtFrom_ == terrainData.get() && builtVersion_ == terrainData->version()) return mesh_;
    const TerrainData& d = *terrainData;
    int res = d.heightmapResolution();
    float dx = d.size.x / (res - 1), dz = d.size.z / (res - 1);
    std::vector<Vector3> verts;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    verts.reserve(static_cast<size_t>(res) * res);
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            float lx = x * dx, lz = z * dz;
            verts.push_back({lx, d.GetHeight(x, z) * d.size.y, lz});
            normals.push_back(d.GetInterpolatedNormal(lx, lz));
            float tile = d.terrainLayers.empty() ? 10.0f : std::max(d.terrainLayers[0].tileSize, 0.01f);
            uv.push_back({lx / tile, lz / tile});
            colors.push_back(d.BlendedColor(lx, lz));
        }
    }
    std::vector<uint32_t> tris;
    tris.reserve(static_cast<size_t>(res - 1) * (res - 1) * 6);
    for (int z = 0; z + 1 < res; ++z) {
        for (int x = 0; x + 1 < res; ++x) {
            // With res 33, the first cell has a = 0, b = 1, c = 33, e = 34, giving triangles
            // 0-33-1 and 1-33-34.
            uint32_t a = z * res + x, b = a + 1, c = a + res, e = c + 1;
            // Clockwise seen from above (+Y), the front-face winding.
            tris.insert(tris.end(), {a, c, b, b, c, e});
        }
    }
    if (!mesh_) mesh_ = std::make_shared<Mesh>("Terrain");
    mesh_->Clear();
    mesh_->SetVertices(std::move(verts));
    mesh_->SetNormals(std::move(normals));
    mesh_->SetUVs(std::move(uv));
    mesh_->SetColors(std::move(colors));
    mesh_->SetTriangles(std::move(tris), 0);
    mesh_->RecalculateBounds();
    builtFrom_ = terrainData.get();
    builtVersion_ = d.version();
    return mesh_;
}

} // namespace crumple
