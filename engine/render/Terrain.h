#pragma once
// A heightfield ground drawn from its TerrainData: the object's position is the terrain's corner (x and z
// grow from there), the mesh is rebuilt when the data changes, and texture layers blend by their weights.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TerrainData.h"

namespace crumple {

class Terrain final : public Renderer {
    CRUMPLE_COMPONENT(Terrain)
public:
    Terrain() = default;
    explicit Terrain(TerrainDataPtr data) : terrainData(std::move(data)) {}
    Terrain(const Terrain& other) = default;

    TerrainDataPtr terrainData; // authored: "terrainData": "@terrains/name.json"

    static void Fields(FieldSet<Terrain>& f) {
        f.Base<Renderer>();
        f.Add("terrainData", &Terrain::terrainData);
    }

    Vector3 GetPosition() const;
    // World height of the ground at a world position (its x and z).
    float SampleHeight(Vector3 worldPosition) const;

    Bounds localBounds() const override;
    // The heightfield mesh with blended layer colours, rebuilt when the data changed.
    const MeshPtr& GetMesh();

private:
    MeshPtr mesh_;
    unsigned builtVersion_ = 0;
    const TerrainData* builtFrom_ = nullptr;
};

} // namespace crumple
