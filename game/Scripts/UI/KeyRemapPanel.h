#pragma once
// The controls page of the settings: one row per driving action with its keyboard key and pad button.
// Choosing a slot waits for the next key (or pad button) and binds it; Esc stops waiting. Choices are
// laid over the bindings file's defaults and saved in the user's data folder; "reset" goes back to the
// defaults.
#include "engine/input/BindingOverrides.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIMessageTarget.h"
#include <string>
#include <vector>

namespace crumple {

class InputSystem;

class KeyRemapPanel : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(KeyRemapPanel)
public:
    Ref<RectTransform> RowsParent;
    float RowHeight = 52.0f;
    float FontSize = 28.0f;

    static void Fields(FieldSet<KeyRemapPanel>& f);

    void Start() override;
    void Update() override;
    void OnDisable() override;
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    // What can be remapped: a button name, or an axis name with its direction.
    struct Slot {
        std::string label;
        std::string name;
        int axisDirection = 0; // 0 a button; -1 / +1 that key of an axis
        // The cross direction the player's input reads for this action besides its bindings ("" none).
        std::string cross;
    };
    static const std::vector<Slot>& Slots();

    // Binds `key` to a slot's keyboard (pad = false) or pad column, as a player choosing it would.
    void Bind(size_t slot, bool pad, KeyCode key);
    void ResetToDefaults();
    bool listening() const { return listenSlot_ >= 0; }
    void StartListening(size_t slot, bool pad);
    const BindingOverrides& overrides() const { return overrides_; }
    // The text a slot's column shows now.
    std::string Shown(size_t slot, bool pad) const;

private:
    InputSystem* Input() const;
    void BuildRows();
    void Refresh();
    void StopListening();

    struct Row {
        Ref<Text> key, pad;
    };
    std::vector<Row> rows_;
    BindingOverrides overrides_;
    int listenSlot_ = -1;
    bool listenPad_ = false;
    long listenFrame_ = 0;
};

} // namespace crumple
