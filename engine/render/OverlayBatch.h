#pragma once
// Screen-space quads drawn over the 3D frame (the UI canvas, fades, debug panels), in pixels with the
// origin at the bottom-left of the window, in the order added. Filled each frame by overlay passes
// registered with the render system; the headless back-end ignores it.
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/Texture2D.h"
#include <vector>

namespace crumple {

class OverlayBatch {
public:
    struct Quad {
        Rect rect; // pixels
        Color color = Color::white();
        TexturePtr texture;  // none: a flat colour
        Rect uv{0, 0, 1, 1}; // part of the texture shown
    };

    // Quads with a size that is not positive, or coordinates that are not numbers, are skipped.
    void Add(const Rect& rect, Color color, TexturePtr texture = nullptr, Rect uv = Rect(0, 0, 1, 1));
    void Clear() { quads_.clear(); }
    const std::vector<Quad>& quads() const { return quads_; }
    bool empty() const { return quads_.empty(); }

private:
    std::vector<Quad> quads_;
};

} // namespace crumple
