#pragma once
// Scene-wide look: sky gradient, ambient light, fog and the sun's shadow reach.
#include "engine/core/Color.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

struct RenderEnvironment {
    Color skyZenith{0.30f, 0.54f, 0.88f, 1.0f};
    Color skyHorizon{0.80f, 0.88f, 0.96f, 1.0f};
    Color groundHorizon{0.55f, 0.58f, 0.56f, 1.0f}; // below the horizon
    Color ambientSky{0.46f, 0.53f, 0.64f, 1.0f};    // light from above
    Color ambientGround{0.33f, 0.31f, 0.28f, 1.0f}; // bounce from below
    float fogDensity = 0.0020f;                     // exponential-squared, per metre; 0 switches fog off
    float shadowDistance = 70.0f; // metres around the camera covered by the sun's shadow map
    int shadowMapSize = 2048;     // texels per side (256..8192); 0 switches shadows off

    static void Fields(FieldSet<RenderEnvironment>& f) {
        f.Add("skyZenith", &RenderEnvironment::skyZenith);
        f.Add("skyHorizon", &RenderEnvironment::skyHorizon);
        f.Add("groundHorizon", &RenderEnvironment::groundHorizon);
        f.Add("ambientSky", &RenderEnvironment::ambientSky);
        f.Add("ambientGround", &RenderEnvironment::ambientGround);
        f.Add("fogDensity", &RenderEnvironment::fogDensity);
        f.Add("shadowDistance", &RenderEnvironment::shadowDistance);
        f.Add("shadowMapSize", &RenderEnvironment::shadowMapSize);
    }
};

} // namespace crumple
