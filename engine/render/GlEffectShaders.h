#pragma once
// GLSL bodies of the effect passes (the version line is added by GlProgram): particle billboards that fade
// where they meet the scene's surfaces (soft particles, from a copy of the depth buffer), and trail ribbons
// with soft edges. Vertices, colours and lighting come from the CPU batches; the vertex stage is the
// sprite one (GlShaders::kSpriteVertex).
namespace crumple::GlEffectShaders {

inline constexpr const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform sampler2D uDepth;
uniform int uSoft;
uniform vec2 uTargetSize;
uniform vec2 uNearFar;
uniform float uSoftDistance;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uAdditive;

float LinearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uNearFar.x * uNearFar.y / (uNearFar.y + uNearFar.x - z * (uNearFar.y - uNearFar.x));
}

void main() {
    vec4 c = vColor;
    if (uHasTex == 1) c *= texture(uTex, vUV);
    float r = length(vUV * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.2, 1.0, r);
    if (uSoft == 1) {
        // Fade out where the billboard cuts into the ground or the car instead of showing a hard line.
        float scene = LinearDepth(texture(uDepth, gl_FragCoord.xy / uTargetSize).r);
        c.a *= clamp((scene - LinearDepth(gl_FragCoord.z)) / uSoftDistance, 0.0, 1.0);
    }
    float d = length(vWorld - uCamPos) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    if (uAdditive == 1) c.rgb *= 1.0 - fog; else c.rgb = mix(c.rgb, uFogColor, fog);
    fragColor = c;
}
)";

inline constexpr const char* kTrailFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    vec4 c = vColor;
    c.a *= smoothstep(0.0, 0.2, min(vUV.y, 1.0 - vUV.y));
    float d = length(vWorld - uCamPos) * uFogDensity;
    c.rgb = mix(c.rgb, uFogColor, 1.0 - exp(-d * d));
    fragColor = c;
}
)";

} // namespace crumple::GlEffectShaders
