/*
 * Looks up a renderer's overrides by property id. The Find methods return nullopt for an unset id,
 * which lets a caller tell it from a stored clear or 0; the Get methods replace it with those
 * defaults.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace crumple {

Color MaterialPropertyBlock::GetColor(int id) const {
    return FindColor(id).value_or(Color::clear());
}

float MaterialPropertyBlock::GetFloat(int id) const {
    return FindFloat(id).value_or(0.0f);
}

std::optional<Color> MaterialPropertyBlock::FindColor(int id) const {
    auto it = colors_.find(id);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

std::optional<float> MaterialPropertyBlock::FindFloat(int id) const {
    auto it = floats_.find(id);
    if (it == floats_.end()) return std::nullopt;
    return it->second;
}

} // namespace crumple
