#pragma once
// Every visible trail of a frame as one ribbon mesh for a single draw: flat on the ground for skid marks
// (alignToGround) or turned to the camera. Lit by the scene's ambient and sun, so marks darken at night too.
// The vertex buffer is kept from frame to frame.
#include "engine/core/Vector3.h"
#include "engine/render/EffectVertex.h"
#include <vector>

namespace crumple {

class Renderer;
class TrailRenderer;

class TrailBatch {
public:
    void Build(const std::vector<Renderer*>& renderers, Vector3 cameraPosition, Vector3 light);
    void Add(const TrailRenderer& trail, Vector3 cameraPosition, Vector3 light);
    void Clear() {
        vertices_.clear();
        trails_ = 0;
    }

    const std::vector<EffectVertex>& vertices() const { return vertices_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
    int trailCount() const { return trails_; }

private:
    std::vector<EffectVertex> vertices_;
    int trails_ = 0;
};

} // namespace crumple
