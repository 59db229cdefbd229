#pragma once
// Device queries used by the menus and the mobile controls.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/Touch.h"
#include <string>
#include <vector>

namespace crumple {

class InputHelper {
public:
    // The input layer offers no second-player devices, so split screen stays off.
    static constexpr bool InputSupportSplitScreen = false;

    // The Escape key went down this frame.
    static bool EscapeWasPresed();
    // No game pads are listed by name: `names` is emptied and 0 returned.
    static int GetGamepadNames(std::vector<std::string>& names);
    // The accelerometer is always on; these exist for callers that switch it.
    static void EnableAccelerometer() {}
    static void DisableAccelerometer() {}
    // The device's acceleration, or zero without an accelerometer.
    static Vector3 GetAccelerometerData();
    // On a phone the touch nearest to `pos` (the first wins ties; zero with no touch), elsewhere the mouse.
    static Vector2 GetNearestTouchPosition(Vector2 pos);

private:
    static inline crumple::Touch Touch; // scratch copy of the touch being examined
};

} // namespace crumple
