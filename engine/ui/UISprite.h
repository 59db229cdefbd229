#pragma once
// A picture packed in the UI atlas: its texels, its place in the atlas (UV, origin bottom-left) and the
// border that sliced images keep unstretched (left, bottom, right, top, in the sprite's pixels).
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include <string>

namespace crumple {

struct UISprite {
    std::string name;
    int width = 0, height = 0; // pixels
    Rect uv;                   // 0..1 of the atlas
    Vector4 border;            // l, b, r, t pixels
};

} // namespace crumple
