/*
 * Maps quads from local units to screen pixels for the overlay batch. AddRect goes through
 * AddQuad, which counts visible quads even when there is no batch to receive them.
 */
#include "engine/ui/UIMesh.h"

namespace crumple {

void UIMesh::AddRect(const Rect& r, const Rect& uv, Color color) {
    // Written as negated comparisons so that NaN sizes are dropped along with zero and negative
    // ones.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;
    AddQuad({Vector2(r.x, r.y), Vector2(r.x, r.yMax()), Vector2(r.xMax(), r.yMax()), Vector2(r.xMax(), r.y)},
            {Vector2(uv.x, uv.y), Vector2(uv.x, uv.yMax()), Vector2(uv.xMax(), uv.yMax()),
             Vector2(uv.xMax(), uv.y)},
            color);
}

void UIMesh::AddQuad(const std::array<Vector2, 4>& local, const std::array<Vector2, 4>& uvs, Color color) {
    if (!(color.a > 0.0f)) return; // invisible: nothing to draw
    ++added_;
    if (!batch_) return;
    std::array<Vector2, 4> screen;
    for (int k = 0; k < 4; ++k)
        screen[k] = toScreen_.Apply(local[k]);
    batch_->AddQuad(screen, uvs, color, atlas_);
}

} // namespace crumple
