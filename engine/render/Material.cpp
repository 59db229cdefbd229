/*
 * Routes named material properties to their storage. Names become ids through
 * Shader::PropertyToID; known ids read and write the plain fields, so both ways of access see one
 * value, while other ids live in extraColors_ and extraFloats_.
 */
#include "engine/render/Material.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(BlendMode, {"Opaque", BlendMode::Opaque}, {"Transparent", BlendMode::Transparent},
                      {"Additive", BlendMode::Additive})

const int Material::kColorId = Shader::PropertyToID("_Color");
const int Material::kEmissionColorId = Shader::PropertyToID("_EmissionColor");

namespace {
const int kSmoothnessId = Shader::PropertyToID("_Smoothness");
const int kMainTexId = Shader::PropertyToID("_MainTex");
} // namespace

// The built-in names are present on every material, so "_MainTex" answers true even with no
// texture set. Another name counts only once a colour or float was stored under it.
bool Material::HasProperty(std::string_view propertyName) const {
    int id = Shader::PropertyToID(propertyName);
    return id == kColorId || id == kEmissionColorId || id == kSmoothnessId || id == kMainTexId ||
           extraColors_.count(id) || extraFloats_.count(id);
}

void Material::SetColor(std::string_view propertyName, Color value) {
    SetColor(Shader::PropertyToID(propertyName), value);
}

void Material::SetColor(int id, Color value) {
    if (id == kColorId) {
        color = value;
        return;
    }
    if (id == kEmissionColorId) {
        emissionColor = value;
        return;
    }
    // Keeping the built-in ids out of this map matters: GetColor checks the fields first and would
    // not find them here.
    extraColors_[id] = value;
}

Color Material::GetColor(std::string_view propertyName) const {
    return GetColor(Shader::PropertyToID(propertyName));
}

Color Material::GetColor(int id) const {
    if (id == kColorId) return color;
    if (id == kEmissionColorId) return emissionColor;
    auto it = extraColors_.find(id);
    // An unset property is no error: colours read as clear, floats as 0.
    return it == extraColors_.end() ? Color::clear() : it->second;
}

void Material::SetFloat(std::string_view propertyName, float value) {
    int id = Shader::PropertyToID(propertyName);
    if (id == kSmoothnessId) {
        smoothness = value;
        return;
    }
    extraFloats_[id] = value;
}

float Material::GetFloat(std::string_view propertyName) const {
    int id = Shader::PropertyToID(propertyName);
    if (id == kSmoothnessId) return smoothness;
    auto it = extraFloats_.find(id);
    return it == extraFloats_.end() ? 0.0f : it->second;
}

} // namespace crumple
