/*
 * Decides which renderers are worth drawing by testing their boxes against camera view volumes. A
 * view-projection matrix becomes six planes, and a box is dropped once it lies wholly outside one
 * of them. Both entry points apply the same gates in the same order: active renderer, layer bit,
 * frustum. One prepares a frustum per camera and stores the result in each renderer; the other
 * builds frustums only as needed and returns the answer.
 */
#include "engine/render/Culling.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include <cmath>

namespace crumple {

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // Gribb-Hartmann: rows of the clip matrix combined give the clip-space planes in world space.
    auto row = [&m](int r) { return Vector4(m(r, 0), m(r, 1), m(r, 2), m(r, 3)); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); };
    auto sub = [](Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); };
    Frustum f;
    // Left, right, bottom, top, near, far; the near plane as r3 + r2 assumes GL clip depth from -w
    // to w.
    f.planes = {add(r3, r0), sub(r3, r0), add(r3, r1), sub(r3, r1), add(r3, r2), sub(r3, r2)};
    for (Vector4& p : f.planes) {
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0.0f) p = Vector4(p.x / len, p.y / len, p.z / len, p.w / len);
    }
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const Vector4& p : planes) {
        float distance = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        // The box's reach along the plane normal. With plane (1, 0, 0, 5) and x extent 2, centre x
        // = -6 gives -1 + 2 = 1 and stays, while -8 gives -3 + 2 = -1 and is rejected.
        float radius =
            std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (distance + radius < 0.0f) return false;
    }
    return true;
}

void Culling::Run(const std::vector<Renderer*>& renderers, const std::vector<Camera*>& cameras) {
    struct View {
        Frustum frustum;
        unsigned mask;
    };
    std::vector<View> views;
    views.reserve(cameras.size());
    for (Camera* c : cameras)
        views.push_back(
            {Frustum::FromMatrix(c->viewProjectionMatrix()), static_cast<unsigned>(c->cullingMask)});
    for (Renderer* r : renderers) {
        bool visible = false;
        if (r->isActiveAndEnabled()) {
            Bounds box = r->bounds();
            // Masking with 31 keeps the shift defined; layer 33 would share bit 1.
            unsigned layerBit = 1u << (r->gameObject()->layer() & 31);
            for (const View& v : views) {
                if ((v.mask & layerBit) && v.frustum.Intersects(box)) {
                    visible = true;
                    break;
                }
            }
        }
        r->SetVisible(visible);
    }
}

bool Culling::SeenByAnyCamera(const Renderer& r, const std::vector<Camera*>& cameras) {
    if (!r.isActiveAndEnabled()) return false;
    const unsigned layerBit = 1u << (r.gameObject()->layer() & 31);
    bool haveBox = false;
    Bounds box;
    for (Camera* c : cameras) {
        if (!(static_cast<unsigned>(c->cullingMask) & layerBit)) continue;
        if (!haveBox) box = r.bounds(), haveBox = true;
        if (Frustum::FromMatrix(c->viewProjectionMatrix()).Intersects(box)) return true;
    }
    return false;
}

} // namespace crumple
