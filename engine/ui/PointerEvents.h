#pragma once
// Pointer, drag and navigation events the UI system sends to components. A component takes an event by
// deriving from its handler interface. Down, up, click, drag, submit and cancel go to the first object
// from the hit element up through its parents that has a handler; enter and exit go to every object the
// pointer enters or leaves along that chain.
#include "engine/core/Vector2.h"

namespace crumple {

class GameObject;

struct PointerEventData {
    static constexpr int kMouse = -1; // pointer id of the mouse; fingers use their finger ids
    int pointerId = kMouse;
    Vector2 position;      // screen pixels, origin bottom-left
    Vector2 delta;         // movement since the previous frame
    Vector2 pressPosition; // where the press began
    GameObject* pressed = nullptr;
    bool dragging = false;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
// Enter / pad A on the selected element.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};
// Arrows / pad cross on the selected element: a handler that uses the direction itself (a slider's
// left and right) returns true, and the focus stays.
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual bool OnMove(Vector2 direction) = 0;
};
// Esc / pad B: sent up from the selected element (or, with nothing selected, to the topmost canvas's
// root); a handler returns false to let it go on up.
class ICancelHandler {
public:
    virtual ~ICancelHandler() = default;
    virtual bool OnCancel() = 0;
};

} // namespace crumple
