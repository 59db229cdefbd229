/*
 * Turns drag movements into a two-axis input value and moves a knob to match. MoveStick adds each
 * movement to a stored offset, limits it and derives the value from it; ending the drag zeroes
 * both and puts the knob back.
 */
#include "game/Scripts/UI/Mobile/MobileStickUI.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/RectTransform.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MobileStickUI)

void MobileStickUI::Fields(FieldSet<MobileStickUI>& f) {
    f.Add("StickIcon", &MobileStickUI::StickIcon);
    f.Add("MaxRadius", &MobileStickUI::MaxRadius);
    f.Add("DeadZone", &MobileStickUI::DeadZone);
}

void MobileStickUI::Start() {
    if (StickIcon) _StickImageRectTR = StickIcon->GetComponent<RectTransform>();
}

void MobileStickUI::OnDisable() {
    _IsPressed = false;
    _InputValue = {};
}

void MobileStickUI::OnBeginDrag(const PointerEventData&) {
    _IsPressed = true;
}

void MobileStickUI::OnDrag(const PointerEventData& e) {
    MoveStick(e.delta);
}

void MobileStickUI::MoveStick(Vector2 delta) {
    _StickPos += delta;
    float length = _StickPos.magnitude();
    // Scales the offset back onto the circle and keeps its direction: (300, 400) is 500 long, so
    // at radius 200 it becomes (120, 160).
    if (length > MaxRadius && length > 0.0f) _StickPos = _StickPos * (MaxRadius / length);
    auto axis = [this](float p) {
        if (std::fabs(p) <= DeadZone) return 0.0f;
        return (p - DeadZone * (p > 0 ? 1.0f : -1.0f)) / (DeadZone + MaxRadius);
    };
    _InputValue = {axis(_StickPos.x), axis(_StickPos.y)};
    PlaceKnob();
}

void MobileStickUI::OnEndDrag(const PointerEventData&) {
    _IsPressed = false;
    _InputValue = {};
    // Needed because MoveStick accumulates: otherwise the next drag would start from the old
    // offset.
    _StickPos = {};
    PlaceKnob();
}

void MobileStickUI::PlaceKnob() {
    if (RectTransform* rt = _StickImageRectTR.get()) rt->anchoredPosition = _StickPos;
}

} // namespace crumple
