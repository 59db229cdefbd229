/*
 * Leads pointer clicks and submits into Press(), which raises onClick and then runs the authored
 * calls in list order. RunCall() offers a call to the target's components before its built-in
 * methods, and logs an error when the target is missing or nothing answers.
 */
#include "engine/ui/Button.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Button)

void ButtonCall::Fields(FieldSet<ButtonCall>& f) {
    f.Add("target", &ButtonCall::target);
    f.Add("method", &ButtonCall::method);
    f.Add("argument", &ButtonCall::argument);
}

void Button::Fields(FieldSet<Button>& f) {
    f.Base<Selectable>();
    f.Add("onClick", &Button::onClickCalls);
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::OnSubmit() {
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    // Runs before the list is copied, so a handler's changes to onClickCalls already count for
    // this press.
    onClick.Invoke();
    // A call may deactivate or destroy this button: walk a copy.
    std::vector<ButtonCall> calls = onClickCalls;
    for (const ButtonCall& call : calls)
        RunCall(call);
}

void Button::RunCall(const ButtonCall& call) {
    GameObject* target = call.target.get();
    if (!target) {
        Log::Error("[{0}] Button: the target of \"{1}\" is missing", name(), call.method);
        return;
    }
    // The first receiver to return true ends the call; later components on the target do not get
    // it. One that returns false passes it on.
    for (const auto& c : target->components())
        if (auto* receiver = dynamic_cast<UIMessageTarget*>(c.get()))
            if (receiver->OnUIMessage(call.method, call.argument)) return;
    if (call.method == "SetActive") {
        // Only the exact texts "false" and "0" deactivate; an empty argument or "False" activates.
        target->SetActive(call.argument != "false" && call.argument != "0");
        return;
    }
    if (call.method == "ToggleActive") {
        target->SetActive(!target->activeSelf());
        return;
    }
    Log::Error("[{0}] Button: nothing on {1} answers \"{2}\"", name(), target->name, call.method);
}

} // namespace crumple
