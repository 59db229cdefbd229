/*
 * Maps a value range onto the anchors of a fill and a handle. Presses, drags and direction keys
 * end in SetValue, which clamps, moves the parts and raises onValueChanged if the value changed.
 */
#include "engine/ui/Slider.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/RectTransform.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Slider)

void Slider::Fields(FieldSet<Slider>& f) {
    f.Base<Selectable>();
    f.Add("minValue", &Slider::minValue);
    f.Add("maxValue", &Slider::maxValue);
    f.Add("wholeNumbers", &Slider::wholeNumbers);
    f.Add("keyStep", &Slider::keyStep);
    f.Add("fillRect", &Slider::fillRect);
    f.Add("handleRect", &Slider::handleRect);
    // Goes through the setter, so a loaded value is clamped to the limits set at that moment; it
    // is listed after them.
    f.AddProperty("value", &Slider::value, &Slider::SetValueWithoutNotify);
}

void Slider::Start() {
    Place();
}

float Slider::Clamp(float v) const {
    // The limits may be reversed, which makes the slider run backwards. NaN and infinity become
    // the lower limit.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // Works for reversed limits too: from 10 to 0, value 7 gives 0.3.
    return range != 0.0f ? std::clamp((value_ - minValue) / range, 0.0f, 1.0f) : 0.0f;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    Place();
}

void Slider::SetValue(float v) {
    float old = value_;
    SetValueWithoutNotify(v);
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::Place() {
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = n;
    if (RectTransform* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = n;
}

void Slider::SetFromScreen(Vector2 screen) {
    auto* rt = GetComponent<RectTransform>();
    // The width is divided by below, so it must be laid out and positive.
    if (!rt || !rt->laidOut() || !(rt->rect().width > 0.0f)) return;
    float t = (rt->ScreenToLocal(screen).x - rt->rect().x) / rt->rect().width;
    // On a range of 0 to 10, a press a quarter of the way across gives 2.5, or 3 with
    // wholeNumbers.
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromScreen(e.position);
}

bool Slider::OnMove(Vector2 direction) {
    // Returning false for up and down lets the focus move on.
    if (!IsInteractable() || direction.x == 0.0f) return false;
    float step = keyStep > 0.0f ? keyStep : (maxValue - minValue) / 10.0f;
    SetValue(value_ + (direction.x > 0.0f ? step : -step));
    return true;
}

} // namespace crumple
