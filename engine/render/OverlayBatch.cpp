#include "engine/render/OverlayBatch.h"
#include <cmath>

namespace crumple {

void OverlayBatch::Add(const Rect& rect, Color color, TexturePtr texture, Rect uv) {
    bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                  std::isfinite(rect.height) && std::isfinite(color.r) && std::isfinite(color.g) &&
                  std::isfinite(color.b) && std::isfinite(color.a);
    if (!finite || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    quads_.push_back({rect, color, std::move(texture), uv});
}

} // namespace crumple
