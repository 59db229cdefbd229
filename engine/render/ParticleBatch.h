#pragma once
// Every live particle of a frame as camera-facing quads in as few draws as the blending allows: blended
// particles (smoke, dust) sorted back to front across all systems and lit by the scene, then additive ones
// (sparks, flames), which need no order, grouped by texture. The buffers are kept from frame to frame, so
// a running level allocates nothing here.
#include "engine/core/Vector3.h"
#include "engine/render/EffectLighting.h"
#include "engine/render/EffectVertex.h"
#include "engine/render/ParticleSystem.h"
#include <vector>

namespace crumple {

class Texture2D;

class ParticleBatch {
public:
    struct Batch {
        int firstQuad = 0;
        int quadCount = 0;
        bool additive = false;
        const Texture2D* texture = nullptr;
    };

    // `right` and `up` are the camera's axes (billboards face the camera).
    void Build(const std::vector<ParticleSystem*>& systems, Vector3 cameraPosition, Vector3 right, Vector3 up,
               const EffectLighting& lighting);

    const std::vector<EffectVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    int particleCount() const { return static_cast<int>(vertices_.size() / 4); }

private:
    struct Item {
        float distanceSqr;
        const ParticleSystem* system;
        const Particle* particle;
    };
    void Reserve(const std::vector<ParticleSystem*>& systems);
    void AddQuad(const Item& item, Vector3 right, Vector3 up, const EffectLighting* lighting);
    void AddBatches(const std::vector<Item>& items, bool additive, Vector3 right, Vector3 up,
                    const EffectLighting* lighting);

    std::vector<Item> blended_, additive_;
    std::vector<EffectVertex> vertices_;
    std::vector<Batch> batches_;
};

} // namespace crumple
