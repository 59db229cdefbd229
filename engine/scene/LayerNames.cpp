/*
 * Keeps one process-wide table of layer names, built on first use, and searches it in both
 * directions. Only slots from 8 up can be renamed or cleared.
 */
#include "engine/scene/LayerNames.h"

namespace crumple {

std::array<std::string, LayerNames::kCount>& LayerNames::Table() {
    static std::array<std::string, kCount> table = [] {
        std::array<std::string, kCount> t;
        t[0] = "Default";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}

int LayerNames::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match layer 1.
    if (name.empty()) return -1;
    const auto& t = Table();
    // If two layers share a name, the lowest index wins.
    for (int i = 0; i < kCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string LayerNames::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Table()[layer];
}

bool LayerNames::SetGameLayerName(int layer, std::string name) {
    if (layer < 8 || layer >= kCount || name.empty()) return false;
    Table()[layer] = std::move(name);
    return true;
}

void LayerNames::ResetGameLayers() {
    auto& t = Table();
    for (int i = 8; i < kCount; ++i)
        t[i].clear();
}

} // namespace crumple
