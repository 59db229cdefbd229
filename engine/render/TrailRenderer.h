#pragma once
// A ribbon that follows its object: a point is added whenever the object has moved `minVertexDistance`
// since the last one, and points older than `time` seconds fall away. Width and colour fade from start
// to end along the trail. Skid marks are trail objects moved along under slipping wheels. Points live in a
// ring of `maxPoints` made once, so a running trail allocates nothing; when it is full the oldest point goes.
#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"
#include <vector>

namespace crumple {

class TrailRenderer final : public Renderer {
    CRUMPLE_COMPONENT(TrailRenderer)
public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other) = default;

    float time = 5.0f; // seconds a point lives
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool alignToGround = true; // flat ribbon facing +Y (skid marks); false: facing the camera
    int maxPoints = 256;       // ring size (2..4096)

    static void Fields(FieldSet<TrailRenderer>& f) {
        f.Base<Renderer>();
        f.Add("time", &TrailRenderer::time);
        f.Add("startWidth", &TrailRenderer::startWidth);
        f.Add("endWidth", &TrailRenderer::endWidth);
        f.Add("widthMultiplier", &TrailRenderer::widthMultiplier);
        f.Add("startColor", &TrailRenderer::startColor);
        f.Add("endColor", &TrailRenderer::endColor);
        f.Add("minVertexDistance", &TrailRenderer::minVertexDistance);
        f.Add("emitting", &TrailRenderer::emitting);
        f.Add("alignToGround", &TrailRenderer::alignToGround);
        f.Add("maxPoints", &TrailRenderer::maxPoints);
    }

    void Clear();
    int positionCount() const { return static_cast<int>(count_); }
    // Oldest first.
    Vector3 GetPosition(int index) const { return At(index).position; }
    // Age of a point in seconds.
    float GetAge(int index) const;
    // Width and colour at a point from its age.
    float WidthAt(int index) const;
    Color ColorAt(int index) const;

    Bounds localBounds() const override;
    // Trail points are in world space; the renderer's box is built from them directly.
    Bounds worldBounds() const;

    // Adds/removes points from the object's current position at game time `now`.
    void Advance(double now);
    void LateUpdate() override;
    void OnEnable() override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    const Point& At(int index) const {
        return ring_.at((first_ + static_cast<size_t>(index)) % ring_.size());
    }
    Point& At(int index) { return ring_.at((first_ + static_cast<size_t>(index)) % ring_.size()); }
    void EnsureRing();
    void PopOldest();
    void Push(const Point& p);

    std::vector<Point> ring_;
    size_t first_ = 0, count_ = 0;
    double now_ = 0.0;
    bool hasHead_ = false;
};

} // namespace crumple
