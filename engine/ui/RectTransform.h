#pragma once
// Where a UI element sits inside its parent's rectangle: anchors (fractions of the parent), a pivot
// (fraction of its own size), the pivot's offset from the anchor point and a size added to the anchors'
// span. The object's Transform adds on top: its local position shifts the element (canvas units), its
// rotation about z and its scale act around the pivot. The canvas lays elements out each frame and
// stores the result here for hit tests and for components that need screen positions.
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Affine2D.h"
#include <array>

namespace crumple {

class RectTransform : public Component {
    CRUMPLE_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    static void Fields(FieldSet<RectTransform>& f);

    // A new UI object in `scene` under `parent`, with its anchors, anchored position, size and pivot set
    // (the way code builds screens that no file describes).
    static RectTransform* Create(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                                 Vector2 anchorMax, Vector2 position, Vector2 size,
                                 Vector2 pivot = {0.5f, 0.5f});

    // Stretches over the whole parent.
    void SetFill() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // ---- Results of the last layout ----
    // Its rectangle in its parent's space (canvas units) and the map from that space to screen pixels.
    const Rect& rect() const { return rect_; }
    const Affine2D& localToScreen() const { return toScreen_; }
    bool laidOut() const { return laidOut_; }
    // Screen pixels (origin bottom-left): the pivot and the corners (bottom-left, top-left, top-right,
    // bottom-right).
    Vector2 screenPivot() const;
    std::array<Vector2, 4> screenCorners() const;
    // A screen point in the rectangle's space, and whether it lies inside.
    Vector2 ScreenToLocal(Vector2 screen) const { return toScreen_.Inverse().Apply(screen); }
    bool ContainsScreenPoint(Vector2 screen) const;
    // Size in canvas units.
    Vector2 size() const { return rect_.size(); }

    // Layout: the rectangle inside the parent rectangle, before the object's own rotation and scale.
    Rect Place(const Rect& parent, Vector2 localOffset) const;
    void SetLayout(const Rect& rect, const Affine2D& toScreen) {
        rect_ = rect;
        toScreen_ = toScreen;
        laidOut_ = true;
    }

private:
    Rect rect_;
    Affine2D toScreen_;
    bool laidOut_ = false;
};

} // namespace crumple
