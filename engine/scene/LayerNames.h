#pragma once
// Names of the 32 layers. The engine names 0 "Default", 2 "Ignore Raycast", 4 "Water" and 5 "UI"; the game
// names layers 8..31 (from the project file assets/build.json). Authored layers and masks use the names.
#include <array>
#include <string>
#include <string_view>

namespace crumple {

class LayerNames {
public:
    static constexpr int kCount = 32;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names a game layer (8..31); false for a built-in or out-of-range index or an empty name.
    static bool SetGameLayerName(int layer, std::string name);
    // Forgets the game-defined names (tests, reloading the project file).
    static void ResetGameLayers();

private:
    static std::array<std::string, kCount>& Table();
};

} // namespace crumple
