#pragma once
// A hint over a trigger volume that fades out and removes itself once something enters (or leaves) it.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Text.h"

namespace crumple {

enum class DisappearAction { EnterVolume = 0, LeaveVolume = 1 };

class DisappearingText : public Behaviour {
    CRUMPLE_COMPONENT(DisappearingText)
public:
    Ref<::crumple::Text> Text;
    float DisappearTime = 3.0f; // s
    DisappearAction Action = DisappearAction::EnterVolume;

    static void Fields(FieldSet<DisappearingText>& f);

    // On a touch screen a hint along the top edge moves to the bottom, clear of the touch controls.
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    bool fading() const { return static_cast<bool>(_DisappearCoroutine); }

private:
    void StartFade();
    Routine Fade();

    RoutineHandle _DisappearCoroutine;
};

} // namespace crumple
