#pragma once
// A value between a minimum and a maximum set by pressing or dragging along its rectangle, or by left and
// right while it has the focus. Its fill stretches to the value and its handle sits there.
#include "engine/core/Action.h"
#include "engine/ui/Selectable.h"

namespace crumple {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IMoveHandler {
    CRUMPLE_COMPONENT(Slider)
public:
    float minValue = 0.0f, maxValue = 1.0f;
    bool wholeNumbers = false;
    float keyStep = 0.0f;          // change per arrow press; 0: a tenth of the range
    Ref<RectTransform> fillRect;   // its right anchor follows the value
    Ref<RectTransform> handleRect; // its anchors sit at the value

    Action<float> onValueChanged;

    static void Fields(FieldSet<Slider>& f);

    void Start() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool OnMove(Vector2 direction) override;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

private:
    void SetFromScreen(Vector2 screen);
    float Clamp(float v) const;
    void Place();

    float value_ = 0.0f;
};

} // namespace crumple
