#pragma once
// GLSL bodies of the forward renderer (the version line is added by GlProgram).
namespace crumple::GlShaders {

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV;
    vColor = aColor;
    vShadow = uShadowMat * w;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uHasTex;
uniform float uSmooth;
uniform int uUnlit;
uniform int uReceiveShadow;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform float uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirCos[8];
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;

float SunShadow(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -uSunDir), 0.0, 1.0);
    float bias = uShadowTexel * (1.5 + 3.0 * slope);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}

// Soft shoulder instead of clipping: sunlit pale surfaces keep their shading.
vec3 Tone(vec3 c) {
    vec3 over = max(c - vec3(0.8), vec3(0.0));
    return min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over * 5.0));
}

vec3 Fog(vec3 color) {
    float d = length(vWorld - uCamPos) * uFogDensity;
    return mix(Tone(color), uFogColor, 1.0 - exp(-d * d));
}

void main() {
    vec4 base = uColor * vColor;
    if (uHasTex == 1) base *= texture(uTex, vUV);
    if (uUnlit == 1) {
        fragColor = vec4(Fog(base.rgb + uEmission), base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamPos - vWorld);
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = (uShadowOn == 1 && uReceiveShadow == 1) ? SunShadow(n) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float shininess = mix(8.0, 96.0, uSmooth);
    vec3 h = normalize(l + v);
    vec3 spec = uSunColor * pow(max(dot(n, h), 0.0), shininess) * uSmooth * 0.6 * shadow * step(0.0, ndl);
    vec3 diffuse = ambient + uSunColor * ndl * shadow;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 toLight = uLightPosRange[i].xyz - vWorld;
        float d = length(toLight);
        vec3 ld = toLight / max(d, 1e-4);
        float att = clamp(1.0 - (d * d) / (uLightPosRange[i].w * uLightPosRange[i].w), 0.0, 1.0);
        att *= att;
        if (uLightDirCos[i].w > -1.5) {
            float cd = dot(-ld, uLightDirCos[i].xyz);
            att *= smoothstep(uLightDirCos[i].w, mix(uLightDirCos[i].w, 1.0, 0.25), cd);
        }
        float nl = max(dot(n, ld), 0.0);
        diffuse += uLightColor[i].rgb * nl * att;
        spec += uLightColor[i].rgb * pow(max(dot(n, normalize(ld + v)), 0.0), shininess) * uSmooth * att;
    }
    vec3 color = base.rgb * diffuse + spec + uEmission;
    fragColor = vec4(Fog(color), base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uZenith, pow(t, 0.55)) : mix(uHorizon, uGround, clamp(-t * 6.0, 0.0, 1.0));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 2.0 + pow(s, 12.0) * 0.18);
    fragColor = vec4(c, 1.0);
}
)";

// Billboards, ribbons and overlay quads: vertices built on the CPU. uRound: 1 soft round sprite, 0 ribbon
// with soft edges, 2 plain quad.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUV = aUV;
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uRound;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uAdditive;
void main() {
    vec4 c = vColor;
    if (uHasTex == 1) c *= texture(uTex, vUV);
    if (uRound == 1) {
        float r = length(vUV * 2.0 - 1.0);
        c.a *= smoothstep(1.0, 0.2, r);
    } else if (uRound == 0) {
        c.a *= smoothstep(0.0, 0.2, min(vUV.y, 1.0 - vUV.y));
    }
    float d = length(vWorld - uCamPos) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    if (uAdditive == 1) c.rgb *= 1.0 - fog; else c.rgb = mix(c.rgb, uFogColor, fog);
    fragColor = c;
}
)";

} // namespace crumple::GlShaders
