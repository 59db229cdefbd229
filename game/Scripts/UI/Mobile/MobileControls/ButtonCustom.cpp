/*
 * Passes each pointer event to the base button first, then records the state and tells its
 * listeners. Disabling the button ends a hold that is still recorded, without waiting for the
 * pointer event that would normally end it.
 */
#include "game/Scripts/UI/Mobile/MobileControls/ButtonCustom.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ButtonCustom)

void ButtonCustom::OnPointerEnter(const PointerEventData& e) {
    Button::OnPointerEnter(e);
    _PointerEnter = true;
    OnPointerEnterAction.Invoke();
}

void ButtonCustom::OnPointerExit(const PointerEventData& e) {
    Button::OnPointerExit(e);
    _PointerEnter = false;
    OnPointerExitAction.Invoke();
}

void ButtonCustom::OnPointerDown(const PointerEventData& e) {
    Button::OnPointerDown(e);
    _Pressed = true;
    OnPointerDownAction.Invoke();
}

void ButtonCustom::OnPointerUp(const PointerEventData& e) {
    Button::OnPointerUp(e);
    _Pressed = false;
    OnPointerUpAction.Invoke();
}

void ButtonCustom::OnDisable() {
    Button::OnDisable();
    if (_Pressed) {
        // Cleared before the call, so a listener that disables the button again cannot trigger a
        // second release from here.
        _Pressed = false;
        OnPointerUpAction.Invoke();
    }
    if (_PointerEnter) {
        _PointerEnter = false;
        OnPointerExitAction.Invoke();
    }
}

} // namespace crumple
