/*
 * Adds up the light at one point: the base colour, then half of each local light in range, faded
 * by distance and, for spots, by angle.
 */
#include "engine/render/EffectLighting.h"
#include <algorithm>
#include <cmath>

namespace crumple {

Vector3 EffectLighting::At(Vector3 p) const {
    Vector3 sum = base;
    for (int i = 0; i < count; ++i) {
        const Local& l = lights[i];
        Vector3 to = p - l.position;
        float d2 = to.sqrMagnitude();
        float r2 = l.range * l.range;
        if (d2 >= r2) continue;
        // At half range this is 1 - 0.25 = 0.75, which squares to 0.5625.
        float att = 1.0f - d2 / r2;
        att *= att;
        if (l.cosOuter > -1.5f) {
            float d = std::sqrt(d2);
            float cd = d > 1e-4f ? Vector3::Dot(to / d, l.direction) : 1.0f;
            float inner = l.cosOuter + (1.0f - l.cosOuter) * 0.25f;
            float t = std::clamp((cd - l.cosOuter) / std::max(inner - l.cosOuter, 1e-4f), 0.0f, 1.0f);
            att *= t * t * (3.0f - 2.0f * t);
        }
        sum += l.color * (0.5f * att);
    }
    return sum;
}

} // namespace crumple
