/*
 * Turns a world point on a terrain into a surface record. Awake builds the layer-to-type map and a
 * table with the strongest layer of each texel. A lookup then goes from point to texel, from texel
 * to layer, from layer to type, and finally to the scene's record for that type. A point or layer
 * that cannot be resolved falls back to DefaultType.
 */
#include "game/Scripts/GamePlay/GroundDetection/TerrainGroundEntity.h"
#include "engine/core/Log.h"
#include "engine/render/Terrain.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TerrainGroundEntity)

void TerrainGroundConfig::Fields(FieldSet<TerrainGroundConfig>& f) {
    f.Add("Caption", &TerrainGroundConfig::Caption);
    f.Add("TextureIndex", &TerrainGroundConfig::TextureIndex);
    f.Add("GroundType", &TerrainGroundConfig::GroundType);
}

void TerrainGroundEntity::Fields(FieldSet<TerrainGroundEntity>& f) {
    f.Add("DefaultType", &TerrainGroundEntity::DefaultType);
    f.Add("GroundConfigs", &TerrainGroundEntity::GroundConfigs);
}

void TerrainGroundEntity::Awake() {
    BuildGroundConfigsDictionary();
    Terrain = GetComponent<crumple::Terrain>();
    // Read once, so lookups assume that the terrain stays where it was at awake.
    TerrainPos = transform()->position();
    // A copy of an object that has already built its table brings the table, steps and sizes
    // along, and the weight maps are not scanned again.
    if (DominateTextures.empty()) CacheDominantTextures();
}

void TerrainGroundEntity::BuildGroundConfigsDictionary() {
    GroundConfigsDictionary.clear();
    for (const TerrainGroundConfig& config : GroundConfigs) {
        if (GroundConfigsDictionary.contains(config.TextureIndex)) {
            Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                       static_cast<int>(config.TextureIndex));
            continue;
        }
        GroundConfigsDictionary.emplace(config.TextureIndex, config.GroundType);
    }
}

bool TerrainGroundEntity::CacheDominantTextures() {
    // Emptied before the checks, so an early return leaves no table and TexelIndex answers -1.
    DominateTextures.clear();
    auto* terrain = GetComponent<crumple::Terrain>();
    if (!terrain) {
        Log::Error("[{0}] TerrainGroundEntity without Terrain", name());
        return false;
    }
    const TerrainData* data = terrain->terrainData.get();
    if (!data || data->alphamapLayers() == 0 || data->alphamapWidth() == 0 || data->alphamapHeight() == 0) {
        Log::Error(
            "[{0}] TerrainGroundEntity: the terrain has no weight maps; all of it counts as the default "
            "surface",
            name());
        return false;
    }
    AlphamapWidth = data->alphamapWidth();
    AlphamapHeight = data->alphamapHeight();
    // A terrain 1000 m wide with 500 texels gives a step of 2 m.
    StepX = data->size.x / static_cast<float>(AlphamapWidth);
    StepZ = data->size.z / static_cast<float>(AlphamapHeight);
    DominateTextures.resize(static_cast<size_t>(AlphamapWidth) * AlphamapHeight);
    for (int x = 0; x < AlphamapWidth; ++x)
        for (int z = 0; z < AlphamapHeight; ++z)
            DominateTextures[static_cast<size_t>(x) * AlphamapHeight + z] = DominantLayer(*data, x, z);
    Log::Info("Dominant textures cached");
    return true;
}

unsigned char TerrainGroundEntity::DominantLayer(const TerrainData& data, int x, int z) {
    unsigned char dominant = 0;
    // Starting at zero with a strict comparison means a layer needs a positive weight to replace
    // layer 0.
    float best = 0.0f;
    for (int layer = 0; layer < data.alphamapLayers(); ++layer) {
        float weight = data.GetAlphamap(x, z, layer);
        if (weight > best) {
            best = weight;
            dominant = static_cast<unsigned char>(layer);
        }
    }
    return dominant;
}

// With steps of 2 m and a height of 512, a point 5 m along x and 7 m along z falls in texel (2,
// 3), index 2 * 512 + 3 = 1027.
long TerrainGroundEntity::TexelIndex(Vector3 position) const {
    if (DominateTextures.empty()) return -1;
    float fx = (position.x - TerrainPos.x) / StepX;
    float fz = (position.z - TerrainPos.z) / StepZ;
    // A point that is not a number counts as off the terrain (checked first: comparing NaN traps).
    if (!std::isfinite(fx) || !std::isfinite(fz)) return -1;
    // Tested before the cast, because truncation would turn -0.5 into texel 0.
    if (fx < 0.0f || fx > static_cast<float>(AlphamapWidth)) return -1;
    if (fz < 0.0f || fz > static_cast<float>(AlphamapHeight)) return -1;
    // A point on the far edge has index == width: it belongs to the last texel.
    long x = std::min(static_cast<long>(fx), static_cast<long>(AlphamapWidth) - 1);
    long z = std::min(static_cast<long>(fz), static_cast<long>(AlphamapHeight) - 1);
    // Must match the layout that CacheDominantTextures writes.
    return x * AlphamapHeight + z;
}

crumple::GroundType TerrainGroundEntity::GroundTypeAt(Vector3 position) const {
    long index = TexelIndex(position);
    if (index < 0) return DefaultType;
    auto mapped = GroundConfigsDictionary.find(DominateTextures[static_cast<size_t>(index)]);
    return mapped != GroundConfigsDictionary.end() ? mapped->second : DefaultType;
}

GroundConfigPtr TerrainGroundEntity::GetGroundConfig(Vector3 position) {
    return GroundDetection::GetGroundConfig(GroundTypeAt(position));
}

} // namespace crumple
