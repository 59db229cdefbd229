#pragma once
// Screen-space quads drawn over the 3D frame (the UI canvas, fades, debug panels), in pixels with the
// origin at the bottom-left of the window, in the order added. Filled each frame by overlay passes
// registered with the render system; the headless back-end ignores it. A quad has four free corners, so
// rotated needles and fan segments of radial fills batch with the rest; consecutive quads on the same
// texture go out in one draw call.
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/Texture2D.h"
#include <array>
#include <vector>

namespace crumple {

class OverlayBatch {
public:
    struct Quad {
        // Corners in the order bottom-left, top-left, top-right, bottom-right of the shown image.
        std::array<Vector2, 4> corners;
        std::array<Vector2, 4> uvs;
        Color color = Color::white();
        TexturePtr texture; // none: a flat colour
    };

    // Quads with a size that is not positive, or coordinates that are not numbers, are skipped.
    void Add(const Rect& rect, Color color, TexturePtr texture = nullptr, Rect uv = Rect(0, 0, 1, 1));
    // A quad with free corners (a triangle repeats one corner); skipped when a value is not a number.
    void AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs, Color color,
                 TexturePtr texture = nullptr);
    void Clear() { quads_.clear(); }
    const std::vector<Quad>& quads() const { return quads_; }
    bool empty() const { return quads_.empty(); }
    // Draw calls the GL back-end issues for this batch: one per run of quads on the same texture.
    int drawCalls() const;

private:
    std::vector<Quad> quads_;
};

} // namespace crumple
