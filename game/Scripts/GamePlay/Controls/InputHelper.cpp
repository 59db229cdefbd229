/*
 * Answers device queries straight from the input layer, keeping nothing between calls that a later
 * call depends on.
 */
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "engine/input/Input.h"
#include "game/Scripts/Utils/B.h"

namespace crumple {

bool InputHelper::EscapeWasPresed() {
    return Input::GetKeyDown(KeyCode::Escape);
}

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
    names.clear();
    return 0;
}

// The input layer reads zero on a device without an accelerometer.
Vector3 InputHelper::GetAccelerometerData() {
    return Input::acceleration();
}

Vector2 InputHelper::GetNearestTouchPosition(Vector2 pos) {
    if (!GameSettings::IsMobilePlatform()) {
        Vector3 mouse = Input::mousePosition();
        return {mouse.x, mouse.y};
    }
    Vector2 nearest;
    float best = 0.0f;
    int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        Touch = Input::GetTouch(i);
        float distance = (Touch.position - pos).sqrMagnitude();
        // The first touch is accepted at any distance, because best starts at 0 and nothing could
        // be nearer. With squared distances 9, 4 and 4 the second touch is returned.
        if (i > 0 && distance >= best) continue;
        best = distance;
        nearest = Touch.position;
    }
    return nearest;
}

} // namespace crumple
