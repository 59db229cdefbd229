/*
 * Works out an element's rectangle from its anchors and answers screen queries. Place only
 * computes; SetLayout stores the result, and the pivot, corner and hit tests read that stored
 * rectangle and map. Changed anchors or sizes therefore don't show in them until the next layout.
 */
#include "engine/ui/RectTransform.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RectTransform)

RectTransform* RectTransform::Create(Scene& scene, const std::string& name, Transform* parent,
                                     Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                                     Vector2 pivot) {
    auto* rt = scene.CreateGameObject(name, parent)->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return rt;
}

void RectTransform::Fields(FieldSet<RectTransform>& f) {
    f.Add("anchorMin", &RectTransform::anchorMin);
    f.Add("anchorMax", &RectTransform::anchorMax);
    f.Add("pivot", &RectTransform::pivot);
    f.Add("anchoredPosition", &RectTransform::anchoredPosition);
    f.Add("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::Place(const Rect& parent, Vector2 localOffset) const {
    Vector2 aMin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    Vector2 aMax{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    // Equal anchors leave sizeDelta as the whole size; spread anchors make it a margin. In a
    // parent 400 wide at x 0, anchors 0 to 1 with sizeDelta -24 and pivot 0.5 give width 376
    // starting at 12.
    Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    // The pivot sits at the anchor reference point (the anchors' span at the pivot's fraction) plus offsets.
    Vector2 pivotPos{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x + localOffset.x,
                     aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y + localOffset.y};
    return Rect(pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y);
}

Vector2 RectTransform::screenPivot() const {
    return toScreen_.Apply({rect_.x + rect_.width * pivot.x, rect_.y + rect_.height * pivot.y});
}

std::array<Vector2, 4> RectTransform::screenCorners() const {
    // Dropdown::Show picks corners by index, so this order must stay.
    return {toScreen_.Apply({rect_.x, rect_.y}), toScreen_.Apply({rect_.x, rect_.yMax()}),
            toScreen_.Apply({rect_.xMax(), rect_.yMax()}), toScreen_.Apply({rect_.xMax(), rect_.y})};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // Testing in the rectangle's own space makes rotated and scaled elements work with a plain
    // range check. Edges count as inside.
    Vector2 p = ScreenToLocal(screen);
    return p.x >= rect_.x && p.x <= rect_.xMax() && p.y >= rect_.y && p.y <= rect_.yMax();
}

} // namespace crumple
