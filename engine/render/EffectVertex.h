#pragma once
// One corner of a particle billboard or a trail ribbon, built on the CPU and streamed to the GPU.
namespace crumple {

struct EffectVertex {
    float x, y, z; // world position
    float u, v;    // 0..1 across the quad (soft round sprite, ribbon edges)
    float r, g, b, a;
};

} // namespace crumple
