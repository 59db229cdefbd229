/*
 * Builds a drop-down's option list as ordinary scene objects when it opens and throws them away
 * when it closes. Show puts two objects under the canvas root, a full-screen blocker and then the
 * list with one button per option, and Hide destroys both. The open state is just the `list_`
 * reference, which isShown tests. Picking an item runs Hide, Select and SetValue in that order,
 * and the caption is rewritten whenever the value is set through the methods.
 */
#include "engine/ui/Dropdown.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Dropdown)

namespace {
// On the open list (which lives under the canvas root, not under the drop-down): Esc or pad B on one of
// its items closes it.
class DropdownListCancel : public Behaviour, public ICancelHandler {
    CRUMPLE_COMPONENT(DropdownListCancel)
public:
    // Tested before use: with no owner the cancel is reported as not handled and goes on up.
    Ref<Dropdown> owner;
    bool OnCancel() override { return owner && owner->OnCancel(); }
};
} // namespace

void Dropdown::Fields(FieldSet<Dropdown>& f) {
    f.Base<Selectable>();
    f.Add("options", &Dropdown::options);
    f.Add("value", &Dropdown::value);
    f.Add("captionText", &Dropdown::captionText);
    f.Add("itemHeight", &Dropdown::itemHeight);
    f.Add("fontSize", &Dropdown::fontSize, {1, Text::kMaxFontSize});
    f.Add("listColor", &Dropdown::listColor);
    f.Add("itemColor", &Dropdown::itemColor);
    f.Add("itemTextColor", &Dropdown::itemTextColor);
}

void Dropdown::Start() {
    RefreshShownValue();
}

// The list and blocker are not children of this object, so disabling it would leave them on screen
// without this Hide.
void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) isShown() ? Hide() : Show();
}

void Dropdown::OnSubmit() {
    if (IsInteractable()) isShown() ? Hide() : Show();
}

// Returns false while closed, so that a handler further up gets the cancel. When open, focus
// returns here because the focused item goes away with the list.
bool Dropdown::OnCancel() {
    if (!isShown()) return false;
    Hide();
    Select();
    return true;
}

void Dropdown::SetValueWithoutNotify(int v) {
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because
    // std::clamp needs its upper bound, here -1, not to be below the lower.
    value = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    int old = value;
    SetValueWithoutNotify(v);
    // Compares after clamping: with three options and value 2, SetValue(9) raises nothing.
    if (value != old) onValueChanged.Invoke(value);
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

// `value` is a public field that can be set without clamping, so an index outside the options
// shows an empty caption instead of reading past the vector.
void Dropdown::RefreshShownValue() {
    if (Text* t = captionText.get())
        t->text = value >= 0 && value < static_cast<int>(options.size()) ? options[value] : "";
}

void Dropdown::Show() {
    if (isShown() || options.empty()) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    auto* rt = GetComponent<RectTransform>();
    if (!canvas || !rt || !rt->laidOut()) return;
    Scene* scene = gameObject()->scene();
    Transform* root = canvas->transform();
    // The list goes under the canvas root, last, so it draws over everything; a full-screen blocker
    // under it closes the list on a press beside it.
    auto* canvasRt = canvas->GetComponent<RectTransform>();
    // Corners come in screen pixels but the list is placed in canvas units, so they are divided by
    // this scale: at 0.5, pixel 300 is unit 600.
    float scale = canvasRt ? canvasRt->localToScreen().scaleX() : 1.0f;
    GameObject* blocker = scene->CreateGameObject("Dropdown Blocker", root);
    blocker->AddComponent<RectTransform>()->SetFill();
    auto* shade = blocker->AddComponent<Image>();
    // Practically invisible, yet it stays a raycast target and so catches the press beside the
    // list.
    shade->color = Color(0, 0, 0, 0.001f);
    blocker->AddComponent<Button>()->onClick.Add([this]() { Hide(); });
    // Keeps arrow keys and the pad from focusing the blocker.
    blocker->GetComponent<Button>()->navigation = NavigationMode::None;
    blocker_ = blocker;

    std::array<Vector2, 4> corners = rt->screenCorners();
    Vector2 bottomLeft = corners[0] / scale, bottomRight = corners[3] / scale;
    // Three rows of 64 make 192. If the drop-down's bottom edge is at 100, the list would end at
    // -92, so its top moves to the drop-down's top edge plus 192 and it rests on that edge.
    float height = itemHeight * options.size();
    GameObject* list = scene->CreateGameObject("Dropdown List", root);
    auto* listRt = list->AddComponent<RectTransform>();
    // Anchored to the root's bottom-left with its pivot at its own top-left, the list takes
    // `anchoredPosition` as its top-left corner and hangs down from there.
    listRt->anchorMin = listRt->anchorMax = {0, 0};
    listRt->pivot = {0, 1};
    listRt->anchoredPosition = bottomLeft;
    listRt->sizeDelta = {bottomRight.x - bottomLeft.x, height};
    // Keep the list on screen: open upwards when there is no room below.
    if (bottomLeft.y - height < 0) listRt->anchoredPosition.y = corners[1].y / scale + height;
    list->AddComponent<Image>()->color = listColor;
    list->AddComponent<DropdownListCancel>()->owner = this;
    list_ = list;
    Button* current = nullptr;
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item =
            scene->CreateGameObject("Item " + std::to_string(i) + ": " + options[i], list->transform());
        auto* irt = item->AddComponent<RectTransform>();
        // Rows stretch across the list and hang from its top edge. With 64-unit rows, item 2
        // starts at -130 and is 60 high, leaving 4 units between rows and at each side.
        irt->anchorMin = {0, 1};
        irt->anchorMax = {1, 1};
        irt->pivot = {0.5f, 1};
        irt->sizeDelta = {-8, itemHeight - 4};
        irt->anchoredPosition = {0, -itemHeight * i - 2};
        auto* bg = item->AddComponent<Image>();
        bg->color = itemColor;
        auto* button = item->AddComponent<Button>();
        // Captured by value, so each button keeps its own row number after the loop moves on.
        int index = static_cast<int>(i);
        button->onClick.Add([this, index]() { Pick(index); });
        if (index == value) current = button;
        GameObject* label = scene->CreateGameObject("Label", item->transform());
        auto* lrt = label->AddComponent<RectTransform>();
        lrt->SetFill();
        lrt->sizeDelta = {-24, 0};
        auto* text = label->AddComponent<Text>();
        text->text = options[i];
        text->fontSize = fontSize;
        text->color = itemTextColor;
        text->alignment = TextAnchor::MiddleLeft;
        text->wrap = false;
    }
    // A `value` outside the options matches no row, and the focus then stays where it was.
    if (current) current->Select();
}

// Can be called with nothing open. Resetting the references makes isShown false at once, so Show
// can run again straight away.
void Dropdown::Hide() {
    if (GameObject* l = list_.get()) Destroy(l);
    if (GameObject* b = blocker_.get()) Destroy(b);
    list_.reset();
    blocker_.reset();
}

// The list is closed and the focus restored before listeners run, so a listener that reopens the
// list or moves the focus is not overridden.
void Dropdown::Pick(int index) {
    Hide();
    Select();
    SetValue(index);
}

} // namespace crumple
