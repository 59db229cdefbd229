/*
 * Fades a text to transparent and then destroys its object, started by whichever trigger event
 * Action selects and only while no routine handle is held.
 */
#include "game/Scripts/UI/DisappearingText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(DisappearingText)
CRUMPLE_REGISTER_ENUM(DisappearAction, {"EnterVolume", DisappearAction::EnterVolume},
                      {"LeaveVolume", DisappearAction::LeaveVolume})

void DisappearingText::Fields(FieldSet<DisappearingText>& f) {
    f.Add("Text", &DisappearingText::Text);
    f.Add("DisappearTime", &DisappearingText::DisappearTime);
    f.Add("Action", &DisappearingText::Action);
}

void DisappearingText::OnTriggerEnter(Collider&) {
    if (!_DisappearCoroutine && Action == DisappearAction::EnterVolume) StartFade();
}

void DisappearingText::OnTriggerExit(Collider&) {
    if (!_DisappearCoroutine && Action == DisappearAction::LeaveVolume) StartFade();
}

void DisappearingText::StartFade() {
    _DisappearCoroutine = StartRoutine(Fade());
}

// Alpha is the share of DisappearTime still left: with 3 s, it is 0.5 after 1.5 s. A time of zero
// or less skips the loop, so the text goes without fading. The reference is fetched again each
// frame, because the text may disappear before the routine ends.
Routine DisappearingText::Fade() {
    float remaining = DisappearTime;
    while (remaining > 0.0f) {
        remaining -= Time::deltaTime();
        if (crumple::Text* t = Text.get())
            t->color.a = DisappearTime > 0.0f ? std::max(remaining, 0.0f) / DisappearTime : 0.0f;
        co_await WaitForNextFrame();
    }
    if (crumple::Text* t = Text.get()) Destroy(t->gameObject());
}

} // namespace crumple
