#pragma once
// Terrain heights and painted layers. Heights are 0..1 of size.y on a square grid of
// `heightmapResolution` samples; the alphamap holds one weight per layer per texel on its own grid.
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Texture2D.h"
#include <memory>
#include <vector>

namespace crumple {

struct TerrainLayer {
    Color color = Color::white(); // tint, and the whole look when there is no texture
    TexturePtr texture;
    float tileSize = 10.0f; // metres per texture repeat
};

class TerrainData {
public:
    Vector3 size{100, 10, 100};

    int heightmapResolution() const { return heightRes_; }
    void SetHeightmapResolution(int resolution); // at least 2; resets heights to 0
    // Normalised height at a grid sample (clamped to the grid).
    float GetHeight(int x, int z) const;
    void SetHeight(int x, int z, float normalized);
    // Height in metres above the terrain's origin at local (x, z) metres, bilinear; clamped to the edges.
    float GetInterpolatedHeight(float localX, float localZ) const;
    Vector3 GetInterpolatedNormal(float localX, float localZ) const;

    std::vector<TerrainLayer> terrainLayers;

    int alphamapWidth() const { return alphaWidth_; }
    int alphamapHeight() const { return alphaHeight_; }
    int alphamapLayers() const { return static_cast<int>(terrainLayers.size()); }
    // Sets the weight-map size; every texel starts fully on layer 0.
    void SetAlphamapResolution(int width, int height);
    // Weight of one layer at texel (x, z); out-of-range reads 0.
    float GetAlphamap(int x, int z, int layer) const;
    void SetAlphamap(int x, int z, int layer, float weight);
    // Block of weights, laid out [z][x][layer] like the engine of record's 3-D array; clamped to the map.
    std::vector<float> GetAlphamaps(int x, int z, int width, int height) const;
    // Blended layer colour at local (x, z) metres (what the terrain mesh shows there).
    Color BlendedColor(float localX, float localZ) const;

    unsigned version() const { return version_; }

private:
    int Index(int x, int z, int layer) const { return (z * alphaWidth_ + x) * alphamapLayers() + layer; }
    void ResizeWeights();

    int heightRes_ = 33;
    std::vector<float> heights_ = std::vector<float>(33 * 33, 0.0f);
    int alphaWidth_ = 0, alphaHeight_ = 0;
    std::vector<float> weights_;
    int weightsLayers_ = 0;
    unsigned version_ = 1;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

} // namespace crumple
