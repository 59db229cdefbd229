#pragma once
// Frames per real second, shown about three times a second on its own text.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Text.h"

namespace crumple {

class FPSCounter : public Behaviour {
    CRUMPLE_COMPONENT(FPSCounter)
public:
    float UpdateTime = 0.3f; // s

    static void Fields(FieldSet<FPSCounter>& f) { f.Add("UpdateTime", &FPSCounter::UpdateTime); }

    void Start() override;
    void LateUpdate() override;

    int FpsCount() const { return _FpsCount; }
    float Timer() const { return _Timer; }

private:
    Ref<Text> _Text;
    int _FpsCount = 0;
    float _Timer = 0.0f;
};

} // namespace crumple
