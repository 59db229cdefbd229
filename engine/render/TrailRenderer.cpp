#include "engine/render/TrailRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TrailRenderer)

void TrailRenderer::Clear() {
    points_.clear();
    hasHead_ = false;
}

float TrailRenderer::GetAge(int index) const {
    return static_cast<float>(now_ - points_.at(index).time);
}

float TrailRenderer::WidthAt(int index) const {
    float t = time > 0.0f ? Mathf::Clamp01(GetAge(index) / time) : 1.0f;
    return Mathf::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
}

Color TrailRenderer::ColorAt(int index) const {
    float t = time > 0.0f ? Mathf::Clamp01(GetAge(index) / time) : 1.0f;
    return Color::LerpUnclamped(startColor, endColor, t);
}

Bounds TrailRenderer::worldBounds() const {
    if (points_.empty())
        return Bounds(transform() ? transform()->position() : Vector3::zero(), Vector3::zero());
    Vector3 mn = points_.front().position, mx = mn;
    for (const Point& p : points_) {
        mn = Vector3::Min(mn, p.position);
        mx = Vector3::Max(mx, p.position);
    }
    Bounds b;
    b.SetMinMax(mn, mx);
    b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
    return b;
}

Bounds TrailRenderer::localBounds() const {
    // Local box of the world-space points, so the base class's world box comes out right.
    Bounds w = worldBounds();
    const Transform* t = transform();
    if (!t) return w;
    Bounds local(t->InverseTransformPoint(w.center), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        Vector3 corner =
            w.center + Vector3((i & 1) ? w.extents.x : -w.extents.x, (i & 2) ? w.extents.y : -w.extents.y,
                               (i & 4) ? w.extents.z : -w.extents.z);
        local.Encapsulate(t->InverseTransformPoint(corner));
    }
    return local;
}

void TrailRenderer::Advance(double now) {
    now_ = now;
    while (!points_.empty() && now - points_.front().time > time)
        points_.pop_front();
    const Transform* t = transform();
    if (!t || !emitting) {
        hasHead_ = false;
        return;
    }
    Vector3 p = t->position();
    if (!p.IsFinite()) return;
    // The newest point follows the object until it has moved far enough to leave a fixed point behind.
    if (hasHead_ && !points_.empty()) {
        Point& head = points_.back();
        size_t n = points_.size();
        Vector3 prev = n >= 2 ? points_[n - 2].position : head.position;
        if (n >= 2 && (p - prev).magnitude() < minVertexDistance) {
            head.position = p;
            head.time = now;
            return;
        }
    }
    points_.push_back({p, now});
    hasHead_ = true;
}

void TrailRenderer::LateUpdate() {
    Engine* e = Engine::TryCurrent();
    Advance(e ? e->time().time : now_);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    hasHead_ = false;
}

} // namespace crumple
