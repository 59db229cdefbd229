#pragma once
// A button that shows the chosen option and, when clicked (or Enter / pad A), opens a list of the options
// over everything else; picking one sets `value` and raises `onValueChanged`. A press beside the list,
// Esc or pad B closes it unchanged.
#include "engine/core/Action.h"
#include "engine/ui/Selectable.h"
#include <string>
#include <vector>

namespace crumple {

class Text;

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
    CRUMPLE_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    int value = 0;
    Ref<Text> captionText;
    float itemHeight = 64.0f; // canvas units
    float fontSize = 32.0f;
    Color listColor{0.12f, 0.12f, 0.14f, 0.96f};
    Color itemColor{0.22f, 0.22f, 0.26f, 1.0f};
    Color itemTextColor = Color::white();

    Action<int> onValueChanged;

    static void Fields(FieldSet<Dropdown>& f);

    void Start() override;
    void OnDisable() override;

    void OnPointerClick(const PointerEventData& e) override;
    void OnSubmit() override;
    bool OnCancel() override;

    // Sets the value (clamped to the options) and raises onValueChanged when it changed.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);
    void RefreshShownValue();

    void Show();
    void Hide();
    bool isShown() const { return static_cast<bool>(list_); }
    // The list's option buttons while it is shown (tests and navigation).
    GameObject* listObject() const { return list_.get(); }

private:
    void Pick(int index);

    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

} // namespace crumple
