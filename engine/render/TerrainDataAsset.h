#pragma once
// Terrain files under assets/terrains/: {"size": [200, 20, 200], "heightmapResolution": 65,
// "hills": {"height": 0.4, "scale": 0.03}, "layers": [{"color": "#6FA04A", "tileSize": 8}, …],
// "alphamapResolution": 64, "layerNoise": {"layer": 1, "scale": 0.05, "threshold": 0.55}}.
// Optional "heights" (resolution² normalised values, row by row along z) and "alphamaps" (weights per
// texel and layer, [z][x][layer]) give exact data instead of the generators.
#include "engine/render/TerrainData.h"
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace crumple {

class TerrainDataAsset {
public:
    static TerrainDataPtr Load(const std::string& path, std::string& error);
    static TerrainDataPtr FromJson(const nlohmann::json& j, std::string& error);
};

} // namespace crumple
