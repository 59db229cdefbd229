#pragma once
// A button that also reports being held and being touched: press and release, a finger entering and
// leaving it. Hidden while held, it releases (up, then exit), so a control never stays stuck on.
#include "engine/core/Action.h"
#include "engine/ui/Button.h"

namespace crumple {

class ButtonCustom : public Button {
    CRUMPLE_COMPONENT(ButtonCustom)
public:
    ButtonCustom() { navigation = NavigationMode::None; } // touch controls never take the keyboard focus

    Action<> OnPointerEnterAction;
    Action<> OnPointerExitAction;
    Action<> OnPointerDownAction;
    Action<> OnPointerUpAction;

    static void Fields(FieldSet<ButtonCustom>& f) { f.Base<Button>(); }

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

    bool PointerEnter() const { return _PointerEnter; }
    bool Pressed() const { return _Pressed; }

private:
    bool _PointerEnter = false;
    bool _Pressed = false;
};

} // namespace crumple
