/*
 * Keeps a trail's points in a ring buffer, oldest first, and works out width, colour and bounds
 * from them. LateUpdate passes the game time to Advance, which drops expired points and then moves
 * or adds the newest one. Ages are measured from the time of the last Advance, so the getters stay
 * fixed between updates.
 */
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TrailRenderer)

namespace {
constexpr int kMinPoints = 2, kMaxPoints = 4096;
}

// Sizes the ring from the clamped maxPoints; a changed size throws away the current points. Must
// run before a point is stored, since the index arithmetic divides by the ring size.
void TrailRenderer::EnsureRing() {
    size_t want = static_cast<size_t>(std::clamp(maxPoints, kMinPoints, kMaxPoints));
    if (ring_.size() == want) return;
    ring_.assign(want, Point{});
    first_ = count_ = 0;
}

void TrailRenderer::PopOldest() {
    first_ = (first_ + 1) % ring_.size();
    --count_;
}

void TrailRenderer::Push(const Point& p) {
    EnsureRing();
    // Full ring: dropping the oldest frees exactly the slot written next. With size 4 and first_
    // 1, first_ becomes 2 and the new point lands in slot (2 + 3) % 4 = 1.
    if (count_ == ring_.size()) PopOldest();
    ring_[(first_ + count_) % ring_.size()] = p;
    ++count_;
}

void TrailRenderer::Clear() {
    first_ = count_ = 0;
    hasHead_ = false;
}

float TrailRenderer::GetAge(int index) const {
    return static_cast<float>(now_ - At(index).time);
}

// Blends by age, not by distance: at time 5, a point 2.5 seconds old is halfway from startWidth to
// endWidth. A time of zero or less gives the end value.
float TrailRenderer::WidthAt(int index) const {
    float t = time > 0.0f ? Mathf::Clamp01(GetAge(index) / time) : 1.0f;
    return Mathf::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
}

Color TrailRenderer::ColorAt(int index) const {
    float t = time > 0.0f ? Mathf::Clamp01(GetAge(index) / time) : 1.0f;
    return Color::LerpUnclamped(startColor, endColor, t);
}

Bounds TrailRenderer::worldBounds() const {
    // Without points the box is empty and sits at the object, or at the origin when there is no
    // transform.
    if (count_ == 0) return Bounds(transform() ? transform()->position() : Vector3::zero(), Vector3::zero());
    Vector3 mn = At(0).position, mx = mn;
    for (int i = 1; i < positionCount(); ++i) {
        mn = Vector3::Min(mn, At(i).position);
        mx = Vector3::Max(mx, At(i).position);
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
    // Bits 0, 1 and 2 of i pick the sign of x, y and z, so 0 to 7 visits the eight corners; a
    // rotated box needs them all.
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
    // Times never decrease along the ring while game time runs forward, so the first young point
    // ends the search.
    while (count_ > 0 && now - At(0).time > time)
        PopOldest();
    const Transform* t = transform();
    if (!t || !emitting) {
        // Forgetting the head leaves the last point where it is to age out; emitting again starts
        // with a new point.
        hasHead_ = false;
        return;
    }
    Vector3 p = t->position();
    if (!p.IsFinite()) return;
    // The newest point follows the object until it has moved far enough to leave a fixed point behind.
    if (hasHead_ && count_ > 0) {
        int n = positionCount();
        Point& head = At(n - 1);
        Vector3 prev = n >= 2 ? At(n - 2).position : head.position;
        // Distance is measured from the point before the head. With 0.1 and points at 0 and 0.04,
        // moving to 0.08 shifts the head; moving on to 0.12 leaves 0.08 fixed and pushes a new
        // head.
        if (n >= 2 && (p - prev).magnitude() < minVertexDistance) {
            head.position = p;
            head.time = now;
            return;
        }
    }
    Push({p, now});
    hasHead_ = true;
}

void TrailRenderer::LateUpdate() {
    Engine* e = Engine::TryCurrent();
    Advance(e ? e->time().time : now_);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    EnsureRing();
    hasHead_ = false;
}

} // namespace crumple
