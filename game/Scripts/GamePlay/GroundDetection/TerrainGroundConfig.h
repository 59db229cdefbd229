#pragma once
// Maps one painted terrain layer to the surface type a wheel on it gets.
#include "game/Scripts/GamePlay/GroundDetection/GroundType.h"
#include <string>

namespace crumple {

template <typename T> class FieldSet;

struct TerrainGroundConfig {
    std::string Caption;
    unsigned char TextureIndex = 0; // terrain layer index
    crumple::GroundType GroundType = crumple::GroundType::Default;

    static void Fields(FieldSet<TerrainGroundConfig>& f);
};

} // namespace crumple
