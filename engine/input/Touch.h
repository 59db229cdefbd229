#pragma once
// One finger on the screen as the game sees it in a frame. Positions are screen pixels with the origin at
// the bottom-left corner and y up, like the mouse position.
#include "engine/core/Vector2.h"

namespace crumple {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    // Small ids handed out like a phone does: the lowest id no current finger holds.
    int fingerId = -1;
    Vector2 position;
    Vector2 deltaPosition; // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Ended;
};

} // namespace crumple
