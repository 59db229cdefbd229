/*
 * Turns trails into ribbons of quads, four vertices each, in one shared list. Build empties the
 * list, reserves room, then passes to Add each active trail that culling marked as in view, so
 * culling must run first.
 */
#include "engine/render/TrailBatch.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

void TrailBatch::Build(const std::vector<Renderer*>& renderers, Vector3 cameraPosition, Vector3 light) {
    Clear();
    // Room for every point of every trail (up to a cap), so the batch never grows mid-level.
    constexpr size_t kMostReservedQuads = 65536;
    size_t most = 0;
    // Hidden trails count too, so one coming into view needs no new memory; a limit of 256 points
    // reserves 1024 vertices.
    for (Renderer* r : renderers)
        if (auto* trail = dynamic_cast<TrailRenderer*>(r))
            most += static_cast<size_t>(std::max(trail->maxPoints, 2));
    // Caps only the reservation; vertices beyond it still get added.
    most = std::min(most, kMostReservedQuads);
    if (vertices_.capacity() < most * 4) vertices_.reserve(most * 4);
    for (Renderer* r : renderers) {
        auto* trail = dynamic_cast<TrailRenderer*>(r);
        if (trail && trail->isActiveAndEnabled() && trail->inDrawnView()) Add(*trail, cameraPosition, light);
    }
}

void TrailBatch::Add(const TrailRenderer& trail, Vector3 cameraPosition, Vector3 light) {
    int n = trail.positionCount();
    // A single point spans no segment, so such a trail isn't counted either.
    if (n < 2) return;
    ++trails_;
    auto side = [&](int i) {
        // Direction runs between both neighbours, clamped at the ends, which smooths bends.
        Vector3 a = trail.GetPosition(std::max(i - 1, 0)), b = trail.GetPosition(std::min(i + 1, n - 1));
        Vector3 dir = (b - a).normalized();
        Vector3 across = trail.alignToGround ? Vector3::Cross(Vector3::up(), dir)
                                             : Vector3::Cross(dir, cameraPosition - trail.GetPosition(i));
        return across.normalized() * (trail.WidthAt(i) * 0.5f);
    };
    Vector3 s0 = side(0);
    for (int i = 0; i + 1 < n; ++i) {
        Vector3 p0 = trail.GetPosition(i), p1 = trail.GetPosition(i + 1), s1 = side(i + 1);
        Color c0 = trail.ColorAt(i), c1 = trail.ColorAt(i + 1);
        const Vector3 q[4] = {p0 - s0, p0 + s0, p1 + s1, p1 - s1};
        const float v[4] = {0, 1, 1, 0};
        const Color c[4] = {c0, c0, c1, c1};
        for (int k = 0; k < 4; ++k)
            vertices_.push_back({q[k].x, q[k].y, q[k].z, 0.5f, v[k], c[k].r * light.x, c[k].g * light.y,
                                 c[k].b * light.z, c[k].a});
        // Neighbouring quads share this edge offset, leaving no gap at the joint.
        s0 = s1;
    }
}

} // namespace crumple
