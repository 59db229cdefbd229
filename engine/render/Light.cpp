/*
 * Enters a light in the current render registry on enable and takes it out on disable and on
 * destruction, passing the same link.
 */
#include "engine/render/Light.h"

namespace crumple {

Light::~Light() {
    RenderRegistry::LeaveCurrent(this, link_);
}

void Light::OnEnable() {
    RenderRegistry::JoinCurrent(this, link_);
}

void Light::OnDisable() {
    RenderRegistry::LeaveCurrent(this, link_);
}

CRUMPLE_REGISTER_COMPONENT(Light)
CRUMPLE_REGISTER_ENUM(LightType, {"Directional", LightType::Directional}, {"Point", LightType::Point},
                      {"Spot", LightType::Spot})

} // namespace crumple
