#pragma once
// A clickable element: a press and release on it (or Enter / pad A while it has the focus) raises
// `onClick` and runs its authored calls.
//
// Authored calls, in JSON: "onClick": [{"target": "#panel", "method": "SetActive", "argument": "false"}].
// Each call asks the components on the target that derive from UIMessageTarget; "SetActive" (argument
// "true"/"false") and "ToggleActive" act on the target object itself when no component takes them.
#include "engine/core/Action.h"
#include "engine/ui/Selectable.h"
#include <string>
#include <vector>

namespace crumple {

struct ButtonCall {
    Ref<GameObject> target;
    std::string method;
    std::string argument;
    static void Fields(FieldSet<ButtonCall>& f);
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
    CRUMPLE_COMPONENT(Button)
public:
    std::vector<ButtonCall> onClickCalls; // JSON "onClick"
    Action<> onClick;

    static void Fields(FieldSet<Button>& f);

    void OnPointerClick(const PointerEventData& e) override;
    void OnSubmit() override;
    // Raises the click as a player would (when interactable).
    void Press();

private:
    void RunCall(const ButtonCall& call);
};

} // namespace crumple
