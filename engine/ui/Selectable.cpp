/*
 * Keeps an element's hover and press flags and turns them, with focus and `interactable`, into a
 * tint on its graphic. Each pointer event changes one flag and calls RefreshState, which works out
 * the tint afresh. Focus is not stored here: the UI system holds the selected element and
 * isSelected asks it. A copy takes over the settings but starts with both flags off.
 */
#include "engine/ui/Selectable.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include <algorithm>

namespace crumple {
CRUMPLE_REGISTER_ENUM(NavigationMode, {"None", NavigationMode::None},
                      {"Automatic", NavigationMode::Automatic})

Selectable::Selectable(const Selectable& other)
    : Behaviour(other), interactable(other.interactable), targetGraphic(other.targetGraphic),
      navigation(other.navigation), normalColor(other.normalColor), highlightedColor(other.highlightedColor),
      pressedColor(other.pressedColor), selectedColor(other.selectedColor),
      disabledColor(other.disabledColor) {}

void Selectable::Fields(FieldSet<Selectable>& f) {
    f.Add("interactable", &Selectable::interactable);
    f.Add("targetGraphic", &Selectable::targetGraphic);
    f.Add("navigation", &Selectable::navigation);
    f.Add("normalColor", &Selectable::normalColor);
    f.Add("highlightedColor", &Selectable::highlightedColor);
    f.Add("pressedColor", &Selectable::pressedColor);
    f.Add("selectedColor", &Selectable::selectedColor);
    f.Add("disabledColor", &Selectable::disabledColor);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    RefreshState();
}

void Selectable::OnDisable() {
    // Without this reset, an element disabled under the pointer would look hovered or pressed when
    // enabled again.
    pointerInside_ = false;
    pointerDown_ = false;
    // Gives up the focus only if this element holds it, so another's selection is left alone.
    if (UISystem* ui = UISystem::Current(); ui && ui->selected() == this) ui->SetSelected(nullptr);
    if (Graphic* g = target()) g->tint = Color::white();
}

Graphic* Selectable::target() const {
    return targetGraphic.get();
}

bool Selectable::isSelected() const {
    UISystem* ui = UISystem::Current();
    return ui && ui->selected() == this;
}

void Selectable::Select() {
    if (UISystem* ui = UISystem::Current()) ui->SetSelected(this);
}

void Selectable::SetInteractable(bool value) {
    // Writing the field directly would leave the old tint until the next refresh.
    interactable = value;
    RefreshState();
}

void Selectable::RefreshState() {
    Graphic* g = target();
    if (!g) return;
    // The order sets the priority: disabled beats pressed, then selected, then hovered. Pressed
    // needs both flags, so sliding off while holding drops that look and sliding back restores it.
    if (!interactable)
        g->tint = disabledColor;
    else if (pointerDown_ && pointerInside_)
        g->tint = pressedColor;
    else if (isSelected())
        g->tint = selectedColor;
    else if (pointerInside_)
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    RefreshState();
}
void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    RefreshState();
}
void Selectable::OnPointerDown(const PointerEventData&) {
    pointerDown_ = true;
    RefreshState();
}
void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
    RefreshState();
}

} // namespace crumple
