#include "game/Scripts/UI/DisappearingText.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/Scripts/Balance/GameSettings.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(DisappearingText)
CRUMPLE_REGISTER_ENUM(DisappearAction, {"EnterVolume", DisappearAction::EnterVolume},
                      {"LeaveVolume", DisappearAction::LeaveVolume})

namespace {
// On touch screens the top edge holds the drawer's handle, the pause button, the dashboard and the goal
// arrow: a hint along the top goes to the bottom instead, between the steering buttons and the pedals
// (canvas units of a 1080-high canvas).
constexpr float kMobileHintBottom = 60.0f;
constexpr float kMobileHintLeft = 570.0f;
constexpr float kMobileHintRight = 480.0f;
} // namespace

void DisappearingText::Start() {
    if (!GameSettings::IsMobilePlatform() || !Text) return;
    auto* rt = Text->GetComponent<RectTransform>();
    if (!rt || rt->anchorMin.y < 1.0f || rt->anchorMin.x != 0.0f || rt->anchorMax.x != 1.0f) return;
    rt->anchorMin.y = rt->anchorMax.y = 0.0f;
    rt->pivot.y = 0.0f;
    rt->anchoredPosition = {(kMobileHintLeft - kMobileHintRight) * 0.5f, kMobileHintBottom};
    rt->sizeDelta.x = -(kMobileHintLeft + kMobileHintRight);
}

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
