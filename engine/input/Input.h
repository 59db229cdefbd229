#pragma once
// The game's view of its input devices, read from the running engine's InputSystem. Without a running
// engine or without an InputSystem everything reads neutral: nothing held, axes 0, no touches.
// Screen positions are pixels with the origin at the bottom-left corner, y up.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include <string_view>

namespace crumple {

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name ("W", "Left Shift"); an unknown name is logged and reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    // Named axes and buttons from the bindings; an unknown name is logged once and reads 0 / false.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // 0 primary (left), 1 secondary (right), 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition(); // z is 0
    static Vector2 mouseScrollDelta();

    static int touchCount();
    // An index outside 0..touchCount()-1 is logged and gives a touch with fingerId −1.
    static Touch GetTouch(int index);

    // In g, in the device's frame: (0, 0, −1) lying face up; zero on a device without an accelerometer.
    static Vector3 acceleration();

    static bool anyKey();     // any key, mouse button or pad button held
    static bool anyKeyDown(); // any of them went down this frame

    // Whether a UI element lies under the pointer (the mouse, or the first touch) or under a screen point.
    static bool IsPointerOverUIObject();
    static bool IsPointerOverUIObject(Vector2 position);
};

} // namespace crumple
