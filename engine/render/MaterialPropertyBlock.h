#pragma once
// Per-renderer overrides of material properties by name or id ("_EmissionColor", "_Color"), so one shared
// material can glow on one lamp and not on another.
#include "engine/core/Color.h"
#include "engine/render/Shader.h"
#include <map>
#include <optional>
#include <string_view>

namespace crumple {

class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, Color value) { colors_[Shader::PropertyToID(name)] = value; }
    void SetColor(int id, Color value) { colors_[id] = value; }
    void SetFloat(std::string_view name, float value) { floats_[Shader::PropertyToID(name)] = value; }
    void SetFloat(int id, float value) { floats_[id] = value; }
    // Colour/float of an unset property reads as black/0, like the engine of record.
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const;
    std::optional<Color> FindColor(int id) const;
    std::optional<float> FindFloat(int id) const;
    bool HasColor(int id) const { return colors_.count(id) != 0; }
    bool isEmpty() const { return colors_.empty() && floats_.empty(); }
    void Clear() {
        colors_.clear();
        floats_.clear();
    }

private:
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
};

} // namespace crumple
