#pragma once
// A virtual thumb-stick for walking: the knob follows the finger's drag up to MaxRadius; each axis reads
// 0 inside the dead zone and grows beyond it.
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

namespace crumple {

class RectTransform;

class MobileStickUI : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    CRUMPLE_COMPONENT(MobileStickUI)
public:
    Ref<Image> StickIcon;
    float MaxRadius = 200.0f; // screen units
    float DeadZone = 30.0f;

    static void Fields(FieldSet<MobileStickUI>& f);

    void Start() override;
    void OnDisable() override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

    // Moves the knob by a pointer movement (the drag step), exposed for tests.
    void MoveStick(Vector2 delta);

    Vector2 InputValue() const { return _InputValue; }
    bool IsPressed() const { return _IsPressed; }
    Vector2 StickPos() const { return _StickPos; }

private:
    void PlaceKnob();

    Vector2 _StickPos, _InputValue;
    bool _IsPressed = false;
    Ref<RectTransform> _StickImageRectTR;
};

} // namespace crumple
