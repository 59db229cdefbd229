#pragma once
// A light source. The first enabled directional light is the sun (it casts the shadow map); point and spot
// lights (headlamps, brake lights) light what is within their range.
#include "engine/core/Color.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

enum class LightType { Directional, Point, Spot };

class Light final : public Behaviour {
    CRUMPLE_COMPONENT(Light)
public:
    Light() = default;
    explicit Light(LightType t) : type(t) {}
    Light(const Light& other) = default;
    ~Light() override;

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;     // point and spot
    float spotAngle = 30.0f; // full cone angle, degrees
    bool shadows = true;     // directional lights cast the sun's shadow map; point/spot lights cast none

    static void Fields(FieldSet<Light>& f) {
        f.Add("type", &Light::type);
        f.Add("color", &Light::color);
        f.Add("intensity", &Light::intensity);
        f.Add("range", &Light::range);
        f.Add("spotAngle", &Light::spotAngle);
        f.Add("shadows", &Light::shadows);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    RegistryLink link_;
};

} // namespace crumple
