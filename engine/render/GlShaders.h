/*
 * Holds the GLSL for surfaces, depth-only draws, the sky and sprites as string constants. A
 * surface runs from kLitVertex, which passes world position and normal on, into kLitFragment,
 * which sums light in linear space, adds haze and ends in ToScreen; kSkyFragment ends the same
 * way, so both need kShadeCommon's uniforms and functions declared ahead of them. The sprite
 * stages stand apart: they write authored colours straight out, with a haze of their own.
 * Attribute slots are a shared contract: 0 position, 1 normal, 2 UV, 3 colour and 4 to 7 the model
 * columns mean the same in each vertex stage that declares them.
 */
#pragma once
// GLSL bodies of the forward renderer (the version line is added by GlProgram).
namespace crumple::GlShaders {

// Colour handling shared by the lit and sky programs (put in front of their fragment bodies): authored
// colours and textures are sRGB, lighting and haze are summed in linear light, and one filmic curve maps the
// result back to the screen.
inline constexpr const char* kShadeCommon = R"(
uniform float uExposure;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
// Gamma 2 instead of the exact sRGB curve: a square and a square root are far cheaper per pixel on a
// software rasteriser, and the difference does not show.
vec3 ToLinear(vec3 c) { return c * c; }
// Filmic curve (a fit of the ACES one): soft toe and shoulder, 1.0 in is about 0.8 out.
vec3 ToneMap(vec3 c) {
    c *= uExposure;
    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}
vec3 ToScreen(vec3 c) { return sqrt(ToneMap(c)); }
float Pow8(float x) {
    float x2 = x * x;
    float x4 = x2 * x2;
    return x4 * x4;
}
// Distance haze: exponential-squared in distance, brightened towards the sun (light scattered in the air).
vec3 Haze(vec3 color, vec3 viewDir, float dist) {
    float d = dist * uFogDensity;
    float f = 1.0 - exp(-d * d);
    float toSun = Pow8(max(dot(viewDir, -uSunDir), 0.0));
    vec3 air = uFogColor + uSunColor * (0.25 * toSun);
    return mix(color, air, f);
}
)";

// The world position is kept apart from the projected one because kLitFragment measures haze,
// shadow and lamp distances from it. The normal leaves here at whatever length the matrix gives
// it: a uniform scale of 2 turns (0,1,0) into (0,2,0), and the fragment stage normalises it.
// Uneven scale also tilts it: with x stretched by 2, a normal along (1,1,0) becomes (2,1,0), where
// the inverse-transpose would give (0.5,1,0).
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
// The model matrix comes per instance (one column per attribute), so repeated props share one draw.
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // The model's own 3x3 instead of its inverse-transpose: exact for uniform scale, close enough for the
    // mild stretches props use, and an inverse per vertex is costly where vertices are shaded on the CPU.
    vNormal = mat3(model) * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// Unlit surfaces leave early with haze and tone curve only. Back faces flip their normal first,
// since shadow offset, ambient and lamps all use it. SunShadow steps to the first cascade reaching
// the pixel: with ends at 10, 30 and 90, depth 20 passes 10, stops at 30 and uses cascade 1; the
// fade to lit runs from 76.5 to 90. Lamp falloff reaches zero at its range: at distance 5 of range
// 10 it is (1 - 0.25) squared, about 0.56. A direction w of -1.5 or less, which no cosine can be,
// turns the cone test off and makes a point light.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec2 uTexScale;
uniform float uSmooth;
uniform int uUnlit;
uniform float uHazeDistance; // > 0: the haze counts no farther than this (m)
uniform int uReceiveShadow;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform highp sampler2DArrayShadow uShadowMap;
uniform int uShadowOn;
uniform int uCascadeCount;
uniform mat4 uCascadeMat[4];
uniform vec4 uCascadeFar;   // view depth where each cascade ends
uniform vec4 uCascadeTexel; // world size of one shadow texel in each cascade
uniform float uShadowTexel; // one texel in map coordinates
uniform int uShadowTaps;    // 1, 4 or 9 filtered taps
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirCos[8];
uniform vec3 uCamPos;
uniform vec3 uCamForward;

float ShadowTap(vec3 p, float layer, vec2 offset) {
    return texture(uShadowMap, vec4(p.xy + offset * uShadowTexel, layer, p.z));
}

// Cascaded sun shadow. The lookup point is pushed off the surface along its normal by a share of a texel
// that grows as the surface turns from the sun (slope-scaled), which keeps lit ground free of acne without
// detaching shadows from their casters. Each tap is a hardware 2x2 comparison; the last cascade fades out.
float SunShadow(vec3 n, float ndl) {
    float depth = dot(vWorld - uCamPos, uCamForward);
    float last = uCascadeFar[uCascadeCount - 1];
    if (depth >= last) return 1.0;
    int c = 0;
    for (int i = 0; i < 3; ++i)
        if (c < uCascadeCount - 1 && depth > uCascadeFar[c]) c = c + 1;
    float slope = sqrt(max(1.0 - ndl * ndl, 0.0));
    vec3 world = vWorld + n * uCascadeTexel[c] * (0.6 + 1.8 * slope);
    vec3 p = (uCascadeMat[c] * vec4(world, 1.0)).xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float layer = float(c);
    float lit;
    if (uShadowTaps >= 9) {
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                lit += ShadowTap(p, layer, vec2(float(x), float(y)));
        lit /= 9.0;
    } else if (uShadowTaps >= 4) {
        lit = 0.25 * (ShadowTap(p, layer, vec2(-0.5, -0.5)) + ShadowTap(p, layer, vec2(0.5, -0.5)) +
                      ShadowTap(p, layer, vec2(-0.5, 0.5)) + ShadowTap(p, layer, vec2(0.5, 0.5)));
    } else {
        lit = ShadowTap(p, layer, vec2(0.0));
    }
    return mix(lit, 1.0, smoothstep(last * 0.85, last, depth));
}

void main() {
    vec4 base = uColor * vColor;
    if (uHasTex == 1) base *= texture(uTex, vUV * uTexScale);
    vec3 albedo = ToLinear(base.rgb);
    vec3 toCam = uCamPos - vWorld;
    float dist = length(toCam);
    vec3 v = toCam / max(dist, 1e-4);
    if (uHazeDistance > 0.0) dist = min(dist, uHazeDistance);
    if (uUnlit == 1) {
        fragColor = vec4(ToScreen(Haze(albedo + uEmission, -v, dist)), base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float shadow = (uShadowOn == 1 && uReceiveShadow == 1 && ndl > 0.0) ? SunShadow(n, ndl) : 1.0;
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
    vec3 color = albedo * diffuse + spec + uEmission;
    fragColor = vec4(ToScreen(Haze(color, -v, dist)), base.a);
}
)";

// Reads positions and instance columns from the same slots as kLitVertex, so one vertex layout can
// feed both. Here the two matrices are multiplied before the vertex, while kLitVertex moves the
// vertex to world space first; rounding may differ, so do not count on bit-equal depths between
// the two.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); }
)";

// The depth value comes from the rasteriser, so the colour is a constant. Nothing is sampled or
// discarded: a triangle fills its whole area in the depth buffer, whatever the alpha of its
// texture.
inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Drawn after the opaque geometry at the far plane, so only the pixels the sky shows are shaded.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is the pixel's far-plane point, unprojected and divided by w, minus the camera
// position. Above the horizon the square root makes the blend leave the horizon colour quickly:
// with uSkyHaze 0.4 and height 0.1, sqrt(0.25) is already halfway to the zenith. uSkyHaze must be
// above 0, as it divides. The order of layers matters: sun and glow are added over the clouds, and
// the horizon haze, 0.6 at height 0 and gone by 0.12, covers both. In Clouds, the 0.08 keeps the
// deck's coordinates finite near the horizon. The product s8 * sqrt(s8) is s to the 12th.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uSkyHaze; // how far the pale horizon band reaches up
// A hash without sin (cheap on software GL).
float CloudHash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float CloudNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(CloudHash(i), CloudHash(i + vec2(1.0, 0.0)), f.x),
               mix(CloudHash(i + vec2(0.0, 1.0)), CloudHash(i + vec2(1.0, 1.0)), f.x), f.y);
}
// Fair-weather clouds on a flat deck over the world: two octaves of value noise, thinned to patches,
// lit by the sky's own horizon and the sun, so they dim at dusk and at night with the rest of the sky.
vec3 Clouds(vec3 c, vec3 dir) {
    if (dir.y <= 0.0) return c;
    vec2 p = dir.xz / (dir.y + 0.08) * 1.6;
    float n = CloudNoise(p) * 0.62 + CloudNoise(p * 2.7 + 7.1) * 0.38;
    float cover = smoothstep(0.52, 0.78, n) * smoothstep(0.02, 0.2, dir.y);
    vec3 lit = uHorizon * 0.85 + uSunColor * 0.35;
    return mix(c, lit, cover * 0.85);
}
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(t / uSkyHaze, 0.0, 1.0)))
                      : mix(uHorizon, uGround, clamp(-t * 6.0, 0.0, 1.0));
    c = Clouds(c, dir);
    float s = max(dot(dir, -uSunDir), 0.0);
    // The sun's disc (about half a degree across, with a soft limb) and its glow.
    float disc = smoothstep(0.99996, 0.99999, s);
    float s8 = Pow8(s);
    c += uSunColor * (disc * 40.0 + pow(s, 600.0) * 1.5 + s8 * sqrt(s8) * 0.22);
    // Haze thickens the air towards the horizon, as on the ground.
    c = mix(c, uFogColor + uSunColor * (0.25 * Pow8(s)), (1.0 - smoothstep(0.0, 0.12, abs(t))) * 0.6);
    fragColor = vec4(ToScreen(c), 1.0);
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

// Ribbons fade across V: at 0.1 from either edge the alpha is halved, and from 0.2 inwards it is
// full. With uRound at 2 neither branch runs and alpha stays as given. Additive sprites fade to
// black with distance instead of to the fog colour, because adding that colour would brighten the
// haze already behind them. Distance times density 1 gives a fog of about 0.63; a density of 0
// leaves colours untouched.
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
