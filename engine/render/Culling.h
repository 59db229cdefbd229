#pragma once
// Frustum culling of renderer boxes against cameras' view-projection matrices.
#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include <array>
#include <vector>

namespace crumple {

class Renderer;
class Camera;

// Six planes (a, b, c, d) with ax + by + cz + d >= 0 inside.
struct Frustum {
    std::array<Vector4, 6> planes;

    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    // Conservative: true unless the box is wholly outside one plane.
    bool Intersects(const Bounds& box) const;
};

class Culling {
public:
    // Sets every renderer's drawn-view flag: inside the frustum of at least one camera whose culling mask
    // has the renderer's layer. With no camera nothing is visible.
    static void Run(const std::vector<Renderer*>& renderers, const std::vector<Camera*>& cameras);
    // The same test for one renderer, now.
    static bool SeenByAnyCamera(const Renderer& renderer, const std::vector<Camera*>& cameras);
};

} // namespace crumple
