/*
 * Keeps a set of overrides, hands it to UserBindings::Apply on a change, and shows the resulting
 * bindings in a table built from Slots(). A click on a cell goes to StartListening(), and Update()
 * then polls until a matching press reaches Bind(). The texts are read from the input system's
 * live bindings rather than the overrides, so Apply has to come before Refresh(). A slot's index
 * in Slots() is also its row's index in rows_ and the value of listenSlot_, where -1 means not
 * listening.
 */
#include "game/Scripts/UI/KeyRemapPanel.h"
#include "engine/input/GamePadMap.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/UserBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(KeyRemapPanel)

void KeyRemapPanel::Fields(FieldSet<KeyRemapPanel>& f) {
    f.Add("RowsParent", &KeyRemapPanel::RowsParent);
    f.Add("RowHeight", &KeyRemapPanel::RowHeight);
    f.Add("FontSize", &KeyRemapPanel::FontSize);
}

const std::vector<KeyRemapPanel::Slot>& KeyRemapPanel::Slots() {
    // An axis takes one entry per direction, so "Steer" appears twice, with -1 and 1. The names
    // are the keys by which bindings and overrides are looked up, while the labels are only
    // displayed.
    static const std::vector<Slot> slots = {
        {"Throttle", "Acceleration", 1},
        {"Brake / reverse", "BrakeReverse", 1},
        {"Steer left", "Steer", -1},
        {"Steer right", "Steer", 1},
        {"Hand brake", "HandBrake"},
        {"Boost", "Boost"},
        {"Gear up", "NextGear"},
        {"Gear down", "PrevGear"},
        {"Lights", "SwitchLights"},
        {"Left signal", "SwitchLeftTurnLights", 0, "Cross left"},
        {"Right signal", "SwitchRightTurnLights", 0, "Cross right"},
        {"Hazard lights", "SwitchAlarm", 0, "Cross down"},
        {"Camera view", "ChangeView"},
        {"Reset car", "ResetCar"},
        {"Repair car", "RestoreCar"},
        {"Trailer", "ConnectTrailer", 0, "Cross up"},
    };
    return slots;
}

InputSystem* KeyRemapPanel::Input() const {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<InputSystem>() : nullptr;
}

namespace {
// Pad buttons by what is printed on a common pad, not by their number.
std::string KeyLabel(KeyCode key) {
    static constexpr const char* kPad[] = {"A",     "B",        "X",          "Y",          "LB",
                                           "RB",    "Back",     "Start",      "L stick",    "R stick",
                                           "Guide", "Cross up", "Cross down", "Cross left", "Cross right"};
    // The fifth pad button gives index 4 and so "LB"; pad buttons past the end of the table fall
    // back to the key code's own name.
    int index = static_cast<int>(key) - static_cast<int>(KeyCode::JoystickButton0);
    if (BindingOverrides::IsPadButton(key) && index < static_cast<int>(std::size(kPad))) return kPad[index];
    return std::string(KeyCodeName(key));
}

// A pad axis as it is printed on the pad: "left stick", "right trigger", "cross".
std::string PadAxisLabel(const InputSystem& input, const std::string& axis, int direction) {
    // Indexed by the PadAxis value, so the order here has to follow that enum.
    static constexpr const char* kPadAxes[kPadAxisCount] = {"left stick",  "left stick",   "right stick",
                                                            "right stick", "left trigger", "right trigger",
                                                            "cross",       "cross"};
    // The first pad binding of the axis decides the label. Only the sideways stick axes get a
    // direction added, such as "left stick left" for -1.
    for (const AxisBinding& a : input.bindings().axes) {
        if (a.name != axis || a.source != AxisSource::Pad) continue;
        std::string label = kPadAxes[static_cast<int>(a.padAxis)];
        bool stick = a.padAxis == PadAxis::LeftX || a.padAxis == PadAxis::RightX;
        if (stick) label += direction > 0 ? " right" : " left";
        return label;
    }
    return "—";
}

Text* AddLabel(Scene& scene, Transform* parent, const std::string& name, Vector2 amin, Vector2 amax,
               float fontSize, TextAnchor align) {
    GameObject* o = scene.CreateGameObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->sizeDelta = {-16, 0};
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->alignment = align;
    t->wrap = false;
    return t;
}
} // namespace

void KeyRemapPanel::Start() {
    // Loaded before the first Bind(), which passes on the whole set, so earlier choices are still
    // in it when one slot changes.
    overrides_ = BindingOverrides::Load(UserBindings::Path());
    BuildRows();
    Refresh();
}

void KeyRemapPanel::BuildRows() {
    RectTransform* parent = RowsParent.get();
    // Rows that already exist are kept, so a second call adds no duplicates.
    if (!parent || !rows_.empty()) return;
    Scene& scene = *gameObject()->scene();
    const auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i) {
        GameObject* row = scene.CreateGameObject("Row " + slots[i].label, parent->transform());
        auto* rrt = row->AddComponent<RectTransform>();
        rrt->anchorMin = {0, 1};
        rrt->anchorMax = {1, 1};
        rrt->pivot = {0.5f, 1};
        rrt->sizeDelta = {0, RowHeight - 6};
        // Rows hang from the parent's top edge: at a RowHeight of 52, row 3 sits at -156 and is 46
        // high, which leaves a gap of 6.
        rrt->anchoredPosition = {0, -RowHeight * i};
        AddLabel(scene, row->transform(), "Action", {0, 0}, {0.4f, 1}, FontSize, TextAnchor::MiddleLeft)
            ->text = slots[i].label;
        Row r;
        for (int column = 0; column < 2; ++column) {
            bool pad = column == 1;
            GameObject* cell = scene.CreateGameObject(pad ? "Pad" : "Key", row->transform());
            auto* crt = cell->AddComponent<RectTransform>();
            crt->anchorMin = {pad ? 0.71f : 0.42f, 0};
            crt->anchorMax = {pad ? 0.99f : 0.69f, 1};
            crt->sizeDelta = {0, 0};
            auto* bg = cell->AddComponent<Image>();
            bg->sprite = "builtin/rounded";
            bg->type = ImageType::Sliced;
            bg->color = Color(0.22f, 0.24f, 0.3f, 1);
            auto* button = cell->AddComponent<Button>();
            if (slots[i].axisDirection != 0 && pad) button->interactable = false; // sticks and triggers stay
            // The index and column are captured by value, because the loop variables are gone by
            // the time of a click.
            button->onClick.Add([this, i, pad]() { StartListening(i, pad); });
            Text* t = AddLabel(scene, cell->transform(), "Label", {0, 0}, {1, 1}, FontSize,
                               TextAnchor::MiddleCenter);
            (pad ? r.pad : r.key) = t;
        }
        rows_.push_back(r);
    }
}

std::string KeyRemapPanel::Shown(size_t slot, bool pad) const {
    InputSystem* input = Input();
    if (!input || slot >= Slots().size()) return "";
    const Slot& s = Slots()[slot];
    // Checked before the bindings, so the prompt replaces the old key for as long as the slot is
    // listening.
    if (static_cast<int>(slot) == listenSlot_ && pad == listenPad_)
        return pad ? "Press a pad button…" : "Press a key…";
    if (s.axisDirection != 0) {
        if (pad) return PadAxisLabel(*input, s.name, s.axisDirection);
        // The first keyboard binding of the axis supplies the text, with its alternative key after
        // a slash if it has one.
        for (const AxisBinding& a : input->bindings().axes)
            if (a.name == s.name && a.source == AxisSource::Keys) {
                KeyCode k = s.axisDirection > 0 ? a.positive : a.negative;
                KeyCode alt = s.axisDirection > 0 ? a.altPositive : a.altNegative;
                std::string text = KeyLabel(k);
                if (alt != KeyCode::None) text += " / " + KeyLabel(alt);
                return text;
            }
        return "—";
    }
    // The cross direction comes first in the pad column because it is not among the button's
    // bindings; bound buttons follow it, separated by slashes.
    std::string text = pad ? s.cross : std::string();
    for (const ButtonBinding& b : input->bindings().buttons)
        if (b.name == s.name)
            for (KeyCode k : b.keys)
                if (BindingOverrides::IsPadButton(k) == pad)
                    text += (text.empty() ? "" : " / ") + KeyLabel(k);
    return text.empty() ? "—" : text;
}

void KeyRemapPanel::Refresh() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (Text* t = rows_[i].key.get()) t->text = Shown(i, false);
        if (Text* t = rows_[i].pad.get()) t->text = Shown(i, true);
    }
}

void KeyRemapPanel::StartListening(size_t slot, bool pad) {
    // The cell's button is already disabled for an axis on the pad, but this method is public, so
    // the case is refused here too.
    if (slot >= Slots().size() || (pad && Slots()[slot].axisDirection != 0)) return;
    listenSlot_ = static_cast<int>(slot);
    listenPad_ = pad;
    listenFrame_ = Time::frameCount();
    // Suspended so that the press being bound does not also move the menu focus.
    if (UISystem* ui = UISystem::Current()) ui->SetNavigationSuspended(true);
    Refresh();
}

void KeyRemapPanel::StopListening() {
    // Cleared before Refresh(), or the cell would go on showing its prompt.
    listenSlot_ = -1;
    if (UISystem* ui = UISystem::Current()) ui->SetNavigationSuspended(false);
    Refresh();
}

void KeyRemapPanel::OnDisable() {
    // A disabled panel gets no more updates to end the wait, and UI navigation would stay
    // suspended.
    if (listening()) StopListening();
}

void KeyRemapPanel::Update() {
    // The press that chose the slot is not the key being bound.
    if (!listening() || Time::frameCount() == listenFrame_) return;
    if (Input::GetKeyDown(KeyCode::Escape)) {
        StopListening();
        return;
    }
    // Starts past code 0. Mouse buttons and presses from the other device are skipped without
    // ending the wait, and if several keys go down in one frame the lowest code wins.
    for (int k = 1; k < kKeyCodeCount; ++k) {
        KeyCode key = static_cast<KeyCode>(k);
        bool pad = BindingOverrides::IsPadButton(key);
        bool mouse = k >= static_cast<int>(KeyCode::Mouse0) && k < static_cast<int>(KeyCode::JoystickButton0);
        if (mouse || pad != listenPad_ || !Input::GetKeyDown(key)) continue;
        // Copied first, since StopListening() resets listenSlot_ to -1.
        size_t slot = static_cast<size_t>(listenSlot_);
        StopListening();
        Bind(slot, pad, key);
        return;
    }
}

void KeyRemapPanel::Bind(size_t slot, bool pad, KeyCode key) {
    if (slot >= Slots().size()) return;
    const Slot& s = Slots()[slot];
    // An axis slot replaces only the key of its own direction: binding "Steer left" sets the
    // negative key and leaves the positive one alone.
    if (s.axisDirection != 0) {
        if (pad) return;
        BindingOverrides::AxisKeys& a = overrides_.axes[s.name];
        (s.axisDirection > 0 ? a.positive : a.negative) = key;
    } else {
        BindingOverrides::ButtonKeys& b = overrides_.buttons[s.name];
        (pad ? b.pad : b.key) = key;
    }
    if (InputSystem* input = Input()) UserBindings::Apply(*input, overrides_);
    Refresh();
}

void KeyRemapPanel::ResetToDefaults() {
    // An empty set overrides nothing, so applying it brings the defaults back.
    overrides_ = {};
    if (InputSystem* input = Input()) UserBindings::Apply(*input, overrides_);
    Refresh();
}

bool KeyRemapPanel::OnUIMessage(const std::string& method, const std::string&) {
    // False tells the caller that the message was not handled here.
    if (method != "ResetBindings") return false;
    ResetToDefaults();
    return true;
}

} // namespace crumple
