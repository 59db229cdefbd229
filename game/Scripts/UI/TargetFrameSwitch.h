#pragma once
// A tap target that switches the frame-rate cap between 30 and 60 and shows "Max FPS: {0}". Starts at 30
// on phones (battery) and 60 elsewhere; the cap is not kept.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace crumple {

class TargetFrameSwitch : public Behaviour, public IPointerClickHandler, public ISubmitHandler {
    CRUMPLE_COMPONENT(TargetFrameSwitch)
public:
    static constexpr int kMobileRate = 30;
    static constexpr int kDesktopRate = 60;

    Ref<Text> CurrentFpsText;

    static void Fields(FieldSet<TargetFrameSwitch>& f) {
        f.Add("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText);
    }

    void Start() override;
    void OnPointerClick(const PointerEventData&) override { Tap(); }
    void OnSubmit() override { Tap(); }
    void Tap();

private:
    void Show();
};

} // namespace crumple
