/*
 * Collects rectangles and free-cornered quads into one list, skipping bad sizes or coordinates,
 * and counts the draw calls that list needs. Quads stay in the order added, and the count depends
 * on that order.
 */
#include "engine/render/OverlayBatch.h"
#include <cmath>

namespace crumple {
namespace {
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool Finite(Color c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
} // namespace

void OverlayBatch::Add(const Rect& rect, Color color, TexturePtr texture, Rect uv) {
    bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                  std::isfinite(rect.height) && Finite(color);
    // Only rectangles have a size to test; AddQuad checks that its values are finite and accepts
    // corners in whatever shape they form.
    if (!finite || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    Quad q;
    q.corners = {Vector2(rect.x, rect.y), Vector2(rect.x, rect.yMax()), Vector2(rect.xMax(), rect.yMax()),
                 Vector2(rect.xMax(), rect.y)};
    q.uvs = {Vector2(uv.x, uv.y), Vector2(uv.x, uv.yMax()), Vector2(uv.xMax(), uv.yMax()),
             Vector2(uv.xMax(), uv.y)};
    q.color = color;
    q.texture = std::move(texture);
    quads_.push_back(std::move(q));
}

void OverlayBatch::AddQuad(const std::array<Vector2, 4>& corners, const std::array<Vector2, 4>& uvs,
                           Color color, TexturePtr texture) {
    for (int k = 0; k < 4; ++k)
        if (!Finite(corners[k]) || !Finite(uvs[k])) return;
    if (!Finite(color)) return;
    quads_.push_back({corners, uvs, color, std::move(texture)});
}

int OverlayBatch::drawCalls() const {
    int calls = 0;
    const Texture2D* current = nullptr;
    for (const Quad& q : quads_) {
        // The calls == 0 test counts a first quad without a texture, whose null pointer equals the
        // initial `current`. Textures A, A, none, A make 3 calls: the two neighbours merge, the
        // last A does not.
        if (calls == 0 || q.texture.get() != current) ++calls;
        current = q.texture.get();
    }
    return calls;
}

} // namespace crumple
