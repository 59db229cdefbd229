#pragma once
// A tap target that steps through the engine's quality levels, shows "Quality: {name}" and keeps the
// choice under "Quality".
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace crumple {

class QualitySwitch : public Behaviour, public IPointerClickHandler, public ISubmitHandler {
    CRUMPLE_COMPONENT(QualitySwitch)
public:
    static constexpr const char* kQualityKey = "Quality";

    Ref<Text> CurrentFpsText;

    static void Fields(FieldSet<QualitySwitch>& f) {
        f.Add("CurrentFpsText", &QualitySwitch::CurrentFpsText);
    }

    void Start() override;
    void OnPointerClick(const PointerEventData&) override { Tap(); }
    void OnSubmit() override { Tap(); }
    void Tap();

private:
    void Apply(int index);
};

} // namespace crumple
