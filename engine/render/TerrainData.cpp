/*
 * Stores a height grid and a separate grid of layer weights, and samples both at local positions
 * in metres. Height queries interpolate between grid samples, while colour queries take a single
 * texel and average its layers by weight. The setters here raise the version when they store
 * something, which lets users of the data notice a change. Weights are packed with a stride fixed
 * when the map is sized, so that stride can lag behind the current number of layers until the map
 * is laid out again.
 */
#include "engine/render/TerrainData.h"
#include <algorithm>
#include <cmath>

namespace crumple {

void TerrainData::SetHeightmapResolution(int resolution) {
    heightRes_ = std::max(resolution, 2);
    heights_.assign(static_cast<size_t>(heightRes_) * heightRes_, 0.0f);
    ++version_;
}

float TerrainData::GetHeight(int x, int z) const {
    x = std::clamp(x, 0, heightRes_ - 1);
    z = std::clamp(z, 0, heightRes_ - 1);
    return heights_[static_cast<size_t>(z) * heightRes_ + x];
}

void TerrainData::SetHeight(int x, int z, float normalized) {
    // Rejected writes leave the version alone. The finite test is needed because clamping does not
    // remove a NaN.
    if (x < 0 || z < 0 || x >= heightRes_ || z >= heightRes_ || !std::isfinite(normalized)) return;
    heights_[static_cast<size_t>(z) * heightRes_ + x] = std::clamp(normalized, 0.0f, 1.0f);
    ++version_;
}

float TerrainData::GetInterpolatedHeight(float localX, float localZ) const {
    float cells = static_cast<float>(heightRes_ - 1);
    float fx = size.x > 0.0f ? std::clamp(localX / size.x, 0.0f, 1.0f) * cells : 0.0f;
    float fz = size.z > 0.0f ? std::clamp(localZ / size.z, 0.0f, 1.0f) * cells : 0.0f;
    // Stopping at the second-last sample keeps x0 + 1 on the grid. With size 100 and 33 samples, x
    // = 50 gives fx = 16, while x = 100 gives x0 = 31 and tx = 1, which is exactly the last
    // sample.
    int x0 = std::min(static_cast<int>(fx), heightRes_ - 2),
        z0 = std::min(static_cast<int>(fz), heightRes_ - 2);
    float tx = fx - x0, tz = fz - z0;
    float h0 = Mathf::LerpUnclamped(GetHeight(x0, z0), GetHeight(x0 + 1, z0), tx);
    float h1 = Mathf::LerpUnclamped(GetHeight(x0, z0 + 1), GetHeight(x0 + 1, z0 + 1), tx);
    return Mathf::LerpUnclamped(h0, h1, tz) * size.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float localX, float localZ) const {
    float dx = size.x / static_cast<float>(heightRes_ - 1);
    float dz = size.z / static_cast<float>(heightRes_ - 1);
    float hl = GetInterpolatedHeight(localX - dx, localZ), hr = GetInterpolatedHeight(localX + dx, localZ);
    float hd = GetInterpolatedHeight(localX, localZ - dz), hu = GetInterpolatedHeight(localX, localZ + dz);
    // Central differences over two cells. With square cells of 3.125 m and a slope of 1 along x,
    // this is (-6.25, 6.25, 0), a normal leaning 45 degrees away from the rise.
    return Vector3(hl - hr, 2.0f * std::min(dx, dz), hd - hu).normalized();
}

void TerrainData::SetAlphamapResolution(int width, int height) {
    alphaWidth_ = std::max(width, 1);
    alphaHeight_ = std::max(height, 1);
    ResizeWeights();
}

void TerrainData::ResizeWeights() {
    // At least one weight per texel, even without layers; a stride of 0 would keep the loop below
    // from advancing.
    weightsLayers_ = std::max(alphamapLayers(), 1);
    weights_.assign(static_cast<size_t>(alphaWidth_) * alphaHeight_ * weightsLayers_, 0.0f);
    for (size_t i = 0; i < weights_.size(); i += weightsLayers_)
        weights_[i] = 1.0f;
    ++version_;
}

float TerrainData::GetAlphamap(int x, int z, int layer) const {
    // The layer is checked against the stored stride, so a layer added since the last layout reads
    // 0 instead of a neighbouring texel's weight.
    if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaHeight_ || layer < 0 || layer >= weightsLayers_)
        return 0.0f;
    return weights_[(static_cast<size_t>(z) * alphaWidth_ + x) * weightsLayers_ + layer];
}

void TerrainData::SetAlphamap(int x, int z, int layer, float weight) {
    // Layers added after the map was sized get their own (empty) weights first.
    if (alphamapLayers() > weightsLayers_ && alphaWidth_ > 0) {
        // The stride grows, so every weight has to move: going from 2 to 3 layers, texel 5's layer
        // 1 goes from index 11 to 16.
        std::vector<float> old = std::move(weights_);
        int oldLayers = weightsLayers_;
        weightsLayers_ = alphamapLayers();
        weights_.assign(static_cast<size_t>(alphaWidth_) * alphaHeight_ * weightsLayers_, 0.0f);
        for (size_t t = 0; t < static_cast<size_t>(alphaWidth_) * alphaHeight_; ++t)
            for (int l = 0; l < oldLayers; ++l)
                weights_[t * weightsLayers_ + l] = old[t * oldLayers + l];
    }
    if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaHeight_ || layer < 0 || layer >= weightsLayers_)
        return;
    if (!std::isfinite(weight)) return;
    // Weights are stored as given, neither clamped nor made to sum to 1; BlendedColor() divides by
    // the total.
    weights_[(static_cast<size_t>(z) * alphaWidth_ + x) * weightsLayers_ + layer] = weight;
    ++version_;
}

std::vector<float> TerrainData::GetAlphamaps(int x, int z, int width, int height) const {
    x = std::clamp(x, 0, std::max(alphaWidth_ - 1, 0));
    z = std::clamp(z, 0, std::max(alphaHeight_ - 1, 0));
    // The corner is clamped first, then the block is cut to what remains: on a map 64 wide, x = 60
    // and width = 10 yield 4 columns. Callers must allow for a smaller result.
    width = std::clamp(width, 0, alphaWidth_ - x);
    height = std::clamp(height, 0, alphaHeight_ - z);
    int layers = alphamapLayers();
    std::vector<float> out(static_cast<size_t>(width) * height * layers, 0.0f);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            for (int l = 0; l < layers; ++l)
                out[(static_cast<size_t>(j) * width + i) * layers + l] = GetAlphamap(x + i, z + j, l);
    return out;
}

Color TerrainData::BlendedColor(float localX, float localZ) const {
    if (terrainLayers.empty()) return Color::white();
    if (alphaWidth_ <= 0) return terrainLayers[0].color;
    // Picks the containing texel without interpolation. The far edge would give index alphaWidth_,
    // so it is clamped to the last one.
    int ax = std::clamp(static_cast<int>(localX / size.x * alphaWidth_), 0, alphaWidth_ - 1);
    int az = std::clamp(static_cast<int>(localZ / size.z * alphaHeight_), 0, alphaHeight_ - 1);
    Color sum = Color::clear();
    float total = 0.0f;
    for (int l = 0; l < alphamapLayers(); ++l) {
        float w = GetAlphamap(ax, az, l);
        sum = sum + terrainLayers[l].color * w;
        total += w;
    }
    // A texel with no weight falls back to the first layer, which also avoids dividing by zero.
    if (total <= 0.0f) return terrainLayers[0].color;
    Color c = sum * (1.0f / total);
    c.a = 1.0f;
    return c;
}

} // namespace crumple
