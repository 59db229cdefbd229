#pragma once
// The slide-out drawer of the extra mobile buttons: an open and a close button, a height it slides
// between, and its open state kept under "ButtonsPanelIsOpen".
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Button.h"

namespace crumple {

class RectTransform;

class MobileButtonsPanel : public Behaviour {
    CRUMPLE_COMPONENT(MobileButtonsPanel)
public:
    static constexpr const char* kOpenKey = "ButtonsPanelIsOpen";

    float CloseY = 0.0f, OpenY = 0.0f; // anchored heights
    float OpenCloseSpeed = 1000.0f;    // units per second
    Ref<Button> OpenButton, CloseButton;

    static void Fields(FieldSet<MobileButtonsPanel>& f);

    void Start() override;
    void Update() override;
    void Open();
    void Close();

    float TargetY() const { return _TargetY; }

private:
    Ref<RectTransform> _RectTR;
    float _TargetY = 0.0f;
};

} // namespace crumple
