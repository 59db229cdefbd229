#include "engine/render/Light.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Light)
CRUMPLE_REGISTER_ENUM(LightType, {"Directional", LightType::Directional}, {"Point", LightType::Point},
                      {"Spot", LightType::Spot})

} // namespace crumple
