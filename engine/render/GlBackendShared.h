#pragma once
// What the GL back-end's passes share: their tuning constants and the small uniform and environment helpers.
// Only the GlBackend*.cpp files include it.
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/GlBackend.h"
#include "engine/render/GlEffectShaders.h"
#include "engine/render/Light.h"
#include "engine/render/RenderEnvironment.h"
#include <algorithm>
#include <cmath>

namespace crumple::glpass {

constexpr int kMaxLights = 8;
constexpr long kPurgeAfterFrames = 300;
constexpr float kSoftParticleDistance = 0.4f; // metres over which a billboard fades into a surface
static_assert(sizeof(EffectVertex) == 9 * sizeof(float), "effect vertices share the sprite layout");
constexpr GLuint kInstanceAttribute = 4; // first of the four model-matrix columns
// Linear-light balance under the filmic curve: a sunlit mid-grey lands near the middle of the screen range.
constexpr float kExposure = 1.0f;
constexpr float kAmbientGain = 1.15f;
constexpr float kSkyHazeHeight = 0.45f;      // the pale band above the horizon, as a share of straight up
constexpr float kShadowCasterReach = 150.0f; // metres towards the sun that can still cast into a cascade
constexpr float kMinPixelsAcross = 1.5f;
constexpr float kLandmarkRadius = 25.0f;   // metres: bigger objects are drawn proportionally farther
constexpr float kFlatCasterHeight = 0.03f; // metres (half height of the bounds)

// Same gamma-2 curve as the shaders.
inline Color Linear(Color c) {
    auto f = [](float v) { return v * v; };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

inline void SetMatrix(GLint loc, const Matrix4x4& m) {
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.m.data());
}
inline void SetColor3(GLint loc, Color c) {
    glUniform3f(loc, c.r, c.g, c.b);
}

inline void SetVec3(GLint loc, Vector3 v) {
    glUniform3f(loc, v.x, v.y, v.z);
}

inline const RenderEnvironment& EnvironmentOf(const RenderFrame& frame) {
    static const RenderEnvironment fallback;
    return frame.environment ? *frame.environment : fallback;
}

// Authored fog that is negative or not a number would darken or blank the frame: treated as no fog.
inline float FogDensity(const RenderEnvironment& env) {
    return std::isfinite(env.fogDensity) ? std::max(env.fogDensity, 0.0f) : 0.0f;
}

// A light with a value that is not a number would stain every pixel it reaches: such lights are left out.
inline bool UsableLight(const Light& l) {
    bool finite = std::isfinite(l.color.r) && std::isfinite(l.color.g) && std::isfinite(l.color.b) &&
                  std::isfinite(l.intensity) && std::isfinite(l.range) && std::isfinite(l.spotAngle);
    return finite && l.intensity > 0.0f && l.range > 0.0f;
}

inline const Light* FindSun(const RenderFrame& frame) {
    for (const Light* l : frame.lights)
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

} // namespace crumple::glpass
