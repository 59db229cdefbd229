#pragma once
// Surface description shared by renderers: colour, emission, texture, blending and sidedness. Named colour
// and float properties ("_Color", "_EmissionColor", "_Smoothness" …) map onto the same fields.
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Object.h"
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace crumple {

enum class BlendMode { Opaque, Transparent, Additive };

class Material : public Object {
public:
    Material() = default;
    explicit Material(std::string materialName, Color baseColor = Color::white())
        : name(std::move(materialName)), color(baseColor) {}
    Material(const Material& other) = default;

    std::string name;
    Color color = Color::white();         // "_Color"; alpha is the opacity of transparent materials
    Color emissionColor = Color::black(); // "_EmissionColor", added unlit
    // Colour of the glow, like an emission map: multiplies "_EmissionColor" (also a property block's), so a
    // lamp fading its level from black to (2,2,2) glows red when the tint is red, and black hides any glow.
    Color emissionTint = Color::white();
    TexturePtr mainTexture;               // "_MainTex", multiplied with colour
    Vector2 mainTextureScale{1.0f, 1.0f}; // texture repeats per UV unit (mesh UVs are in metres)
    BlendMode blendMode = BlendMode::Opaque;
    bool twoSided = false;
    bool unlit = false;      // sky domes, lamp glows
    float smoothness = 0.3f; // "_Smoothness", specular sharpness 0..1
    // Metres of air the haze counts at most (0: all of it): a backdrop far off keeps its shape in the fog.
    float hazeDistance = 0.0f;
    int renderQueue = 0; // ordering among transparent objects (higher drawn later)

    bool HasProperty(std::string_view propertyName) const;
    void SetColor(std::string_view propertyName, Color value);
    void SetColor(int propertyId, Color value);
    Color GetColor(std::string_view propertyName) const;
    Color GetColor(int propertyId) const;
    void SetFloat(std::string_view propertyName, float value);
    float GetFloat(std::string_view propertyName) const;
    bool isTransparent() const { return blendMode != BlendMode::Opaque; }

    // A material file is a record: {"color": "#D03020", "emissionColor": [0,0,0], "blendMode": "Opaque", …}.
    static void Fields(FieldSet<Material>& f) {
        f.Add("color", &Material::color);
        f.Add("emissionColor", &Material::emissionColor);
        f.Add("emissionTint", &Material::emissionTint);
        f.Add("mainTexture", &Material::mainTexture);
        f.Add("mainTextureScale", &Material::mainTextureScale);
        f.Add("blendMode", &Material::blendMode);
        f.Add("twoSided", &Material::twoSided);
        f.Add("unlit", &Material::unlit);
        f.Add("smoothness", &Material::smoothness);
        f.Add("hazeDistance", &Material::hazeDistance);
        f.Add("renderQueue", &Material::renderQueue);
    }

    static const int kColorId;
    static const int kEmissionColorId;

private:
    std::map<int, Color> extraColors_;
    std::map<int, float> extraFloats_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace crumple
