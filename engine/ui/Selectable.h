#pragma once
// Base of the interactive elements (buttons, drop-downs): tracks pointer hover and press, tints its target
// graphic by state (normal, highlighted, pressed, selected, disabled) and takes part in focus navigation
// by keyboard and game pad unless its navigation is None.
#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/PointerEvents.h"
#include <vector>

namespace crumple {

class Graphic;

enum class NavigationMode { None, Automatic };

class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    Selectable() = default;
    Selectable(const Selectable& other);

    bool interactable = true;
    Ref<Graphic> targetGraphic; // empty: the graphic on the same object
    NavigationMode navigation = NavigationMode::Automatic;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{1.0f, 0.86f, 0.45f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Fields(FieldSet<Selectable>& f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool isSelected() const;
    // Makes this the focused element of the UI system.
    void Select();
    void SetInteractable(bool value);

    // Recomputes the target graphic's tint (the UI system calls it when the focus moves).
    void RefreshState();

private:
    Graphic* target() const;

    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

} // namespace crumple
