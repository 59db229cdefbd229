/*
 * Builds terrain data from a JSON description, checking each value before it is used. Load() reads
 * the file and hands the parsed document to FromJson(), which works in a fixed order: size, height
 * grid, layers, weight map. The order matters because sizing the height grid clears it, and the
 * weight map is laid out for the layers present at that moment. Exact arrays take precedence over
 * the noise generators. A failed check fills in the error and returns null, so callers do not
 * receive a half-built terrain.
 */
#include "engine/render/TerrainDataAsset.h"
#include "engine/core/PerlinNoise.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonValues.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace crumple {

namespace {
// The initialiser runs for its side effect, registering the loader during static initialisation;
// the value itself is not read.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterAssetLoader<TerrainData>(&TerrainDataAsset::Load);
    return true;
}();

// What a terrain file may ask for: the height grid of a 4 km terrain at 1 m, a handful of texture layers,
// and weight maps of at most 16 M values (64 MB) over all layers together.
constexpr int kMaxHeightmapResolution = 4097;
constexpr int kMaxAlphamapResolution = 4096;
constexpr int kMaxLayers = 16;
// This equals 4096 * 4096, so the largest map fits with one layer but is refused with two.
constexpr long kMaxAlphamapValues = 1L << 24;

bool Finite(const nlohmann::json& v) {
    // The type test comes first because get<double>() throws on a value of another type, such as a
    // string.
    return v.is_number() && std::isfinite(v.get<double>());
}

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 || s[0] != '#') return false;
        unsigned v = 0;
        if (std::sscanf(s.c_str() + 1, "%6x", &v) != 1) return false;
        // "#6FA04A" splits into 111, 160 and 74, giving about (0.435, 0.627, 0.290) with full
        // alpha.
        out = {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f};
        return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (const auto& c : j)
        if (!Finite(c)) return false;
    // Array components are taken as they stand, with no limit to 0..1; a missing fourth one means
    // opaque.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}
} // namespace

TerrainDataPtr TerrainDataAsset::Load(const std::string& path, std::string& error) {
    std::optional<nlohmann::json> j = JsonFile::Read(path, error);
    if (!j) return nullptr;
    return FromJson(*j, error);
}

TerrainDataPtr TerrainDataAsset::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a terrain file must be a JSON object";
        return nullptr;
    }
    auto d = std::make_shared<TerrainData>();
    if (auto it = j.find("size"); it != j.end()) {
        // x and z must be positive because positions are later divided by them. A y of 0 is
        // allowed and gives flat ground.
        if (!it->is_array() || it->size() != 3 || !Finite((*it)[0]) || !Finite((*it)[1]) ||
            !Finite((*it)[2]) || (*it)[0].get<float>() <= 0 || (*it)[2].get<float>() <= 0 ||
            (*it)[1].get<float>() < 0) {
            error = "\"size\" must be [x, y, z] with x, z above 0 and y at least 0";
            return nullptr;
        }
        d->size = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    int res = 0;
    if (!JsonValues::Count(j, "heightmapResolution", 33, 2, kMaxHeightmapResolution, res, error))
        return nullptr;
    // Has to precede any height writes, since it reallocates the grid and fills it with zeros.
    d->SetHeightmapResolution(res);
    if (auto it = j.find("heights"); it != j.end()) {
        // Checking the length up front keeps the indexing below in range; res 33 needs 1089
        // entries.
        if (!it->is_array() || it->size() != static_cast<size_t>(res) * res) {
            error = "\"heights\" must hold heightmapResolution² numbers";
            return nullptr;
        }
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x) {
                const auto& v = (*it)[static_cast<size_t>(z) * res + x];
                if (!Finite(v)) {
                    error = "\"heights\"[" + std::to_string(z * res + x) + "] is not a number";
                    return nullptr;
                }
                // Finite values outside 0..1 are not refused; SetHeight() clamps them.
                d->SetHeight(x, z, v.get<float>());
            }
    } else if (auto h = j.find("hills"); h != j.end() && h->is_object()) {
        // The generator is used only when "heights" is absent. A "hills" entry that is not an
        // object is ignored, leaving the ground flat.
        float height = 0, scale = 0;
        if (!JsonValues::Number(*h, "height", 0.5f, -1000.0f, 1000.0f, height, error) ||
            !JsonValues::Number(*h, "scale", 0.02f, 0.0f, 100.0f, scale, error)) {
            error = "/hills" + error;
            return nullptr;
        }
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x) {
                // Noise is sampled in metres, so raising the resolution refines the same hills
                // instead of changing them.
                float wx = x * d->size.x / (res - 1), wz = z * d->size.z / (res - 1);
                // Hills fall to zero at the border so the terrain meets flat ground without a cliff.
                float ex = std::min(x, res - 1 - x) / (0.15f * (res - 1)),
                      ez = std::min(z, res - 1 - z) / (0.15f * (res - 1));
                float edge = Mathf::Clamp01(std::min(ex, ez));
                // Smoothstep, level at both ends of the ramp. With res 101 the ramp spans 15
                // samples; the third sample in from the border has edge 0.2, which becomes 0.04 *
                // 2.6 = 0.104.
                edge = edge * edge * (3.0f - 2.0f * edge);
                // SetHeight() clamps the product, so negative results become 0 and results above 1
                // form flat tops.
                d->SetHeight(x, z, PerlinNoise::Noise(wx * scale, wz * scale) * height * edge);
            }
    }
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_array() || it->size() > kMaxLayers) {
            error = "/layers must be an array of at most " + std::to_string(kMaxLayers) + " layers";
            return nullptr;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& l = (*it)[i];
            const std::string place = "/layers/" + std::to_string(i);
            if (!l.is_object()) {
                error = place + " must be an object";
                return nullptr;
            }
            TerrainLayer layer;
            if (l.contains("color") && !ReadColor(l["color"], layer.color)) {
                error = "\"layers\"[" + std::to_string(i) + "].color must be \"#RRGGBB\" or [r, g, b(, a)]";
                return nullptr;
            }
            if (!JsonValues::Number(l, "tileSize", 10.0f, 0.01f, 10000.0f, layer.tileSize, error)) {
                error = place + error;
                return nullptr;
            }
            d->terrainLayers.push_back(layer);
        }
    }
    int alpha = 0;
    if (!JsonValues::Count(j, "alphamapResolution", 16, 1, kMaxAlphamapResolution, alpha, error))
        return nullptr;
    // With alpha capped at 4096 and layers at 16, the product is at most 2^28, which fits even a
    // 32-bit long. Counting at least one layer matches how the map is allocated.
    if (static_cast<long>(alpha) * alpha * std::max<long>(d->terrainLayers.size(), 1) > kMaxAlphamapValues) {
        error = "/alphamapResolution² × layers must be at most " + std::to_string(kMaxAlphamapValues);
        return nullptr;
    }
    // Must follow the layer loop: the stride comes from the layer count, and each texel starts
    // with full weight on layer 0.
    d->SetAlphamapResolution(alpha, alpha);
    int layers = d->alphamapLayers();
    if (auto it = j.find("alphamaps"); it != j.end()) {
        if (!it->is_array() || it->size() != static_cast<size_t>(alpha) * alpha * std::max(layers, 1)) {
            error = "\"alphamaps\" must hold alphamapResolution² × layers numbers";
            return nullptr;
        }
        for (int z = 0; z < alpha; ++z)
            for (int x = 0; x < alpha; ++x)
                for (int l = 0; l < layers; ++l) {
                    // With alpha 64 and 2 layers, texel x = 3, z = 1, layer 1 is entry (64 + 3) *
                    // 2 + 1 = 135.
                    const auto& v = (*it)[(static_cast<size_t>(z) * alpha + x) * layers + l];
                    if (!Finite(v)) {
                        error = "\"alphamaps\" holds a value that is not a number";
                        return nullptr;
                    }
                    d->SetAlphamap(x, z, l, v.get<float>());
                }
    } else if (auto n = j.find("layerNoise"); n != j.end() && n->is_object()) {
        int layer = 0;
        float scale = 0, threshold = 0;
        if (!JsonValues::Count(*n, "layer", 1, 0, kMaxLayers, layer, error) ||
            !JsonValues::Number(*n, "scale", 0.05f, 0.0f, 100.0f, scale, error) ||
            !JsonValues::Number(*n, "threshold", 0.55f, -10.0f, 10.0f, threshold, error)) {
            error = "/layerNoise" + error;
            return nullptr;
        }
        // The limit given above is the general maximum, so the index still has to be checked
        // against the layers this file defines. The default of 1 needs at least two.
        if (layer >= layers) {
            error = "\"layerNoise\".layer must name one of the layers";
            return nullptr;
        }
        for (int z = 0; z < alpha; ++z)
            for (int x = 0; x < alpha; ++x) {
                // The half offset samples at texel centres.
                float wx = (x + 0.5f) * d->size.x / alpha, wz = (z + 0.5f) * d->size.z / alpha;
                // The factor 8 makes a blend band 0.125 wide around the threshold: at 0.55, noise
                // of 0.4875 gives 0, 0.55 gives 0.5 and 0.6125 gives 1. The shift of 17 keeps
                // these samples off the points used for hills when both scales are equal.
                float w = Mathf::Clamp01(
                    (PerlinNoise::Noise(wx * scale + 17.0f, wz * scale) - threshold) * 8.0f + 0.5f);
                // The write to layer 0 comes first, so if the chosen layer is 0 the next line
                // overrides it and w stands.
                d->SetAlphamap(x, z, 0, 1.0f - w);
                d->SetAlphamap(x, z, layer, w);
            }
    }
    return d;
}

} // namespace crumple
