/*
 * Turns the particles of several systems into camera-facing quads, and groups them into batches,
 * each a run of quads with the same blend mode and texture. Build empties the lists, splits the
 * particles into blended and additive items, orders each list, and then writes vertices and
 * batches in step, blended first. Clearing a vector keeps its capacity, so later builds reuse the
 * memory.
 */
#include "engine/render/ParticleBatch.h"
#include <algorithm>

namespace crumple {

void ParticleBatch::Build(const std::vector<ParticleSystem*>& systems, Vector3 cameraPosition, Vector3 right,
                          Vector3 up, const EffectLighting& lighting) {
    blended_.clear();
    additive_.clear();
    vertices_.clear();
    batches_.clear();
    Reserve(systems);
    for (const ParticleSystem* ps : systems) {
        // Items hold pointers to the systems and their particles, so neither may move or go away
        // while the batch is being built.
        auto& list = ps->blend == ParticleBlend::Additive ? additive_ : blended_;
        for (const Particle& p : ps->particles())
            list.push_back({(ps->WorldPosition(p) - cameraPosition).sqrMagnitude(), ps, &p});
    }
    // Far to near, so nearer smoke covers what is behind it.
    std::sort(blended_.begin(), blended_.end(),
              [](const Item& a, const Item& b) { return a.distanceSqr > b.distanceSqr; });
    // Additive light adds up in any order: grouped by texture only.
    std::stable_sort(additive_.begin(), additive_.end(), [](const Item& a, const Item& b) {
        return a.system->texture.get() < b.system->texture.get();
    });
    AddBatches(blended_, false, right, up, &lighting);
    AddBatches(additive_, true, right, up, nullptr);
}

void ParticleBatch::Reserve(const std::vector<ParticleSystem*>& systems) {
    // Room for every particle the systems may hold (up to a cap), so the batch never grows mid-level.
    constexpr size_t kMostReserved = 65536;
    size_t most = 0;
    for (const ParticleSystem* ps : systems)
        most += static_cast<size_t>(std::max(ps->main.maxParticles, 0));
    most = std::min(most, kMostReserved);
    // Four vertices per particle: two systems of 1000 ask for 2000 items and 8000 vertices. Either
    // list could receive all the particles, so both get the full room.
    if (vertices_.capacity() >= most * 4) return;
    vertices_.reserve(most * 4);
    blended_.reserve(most);
    additive_.reserve(most);
    batches_.reserve(64);
}

void ParticleBatch::AddBatches(const std::vector<Item>& items, bool additive, Vector3 right, Vector3 up,
                               const EffectLighting* lighting) {
    for (const Item& item : items) {
        const Texture2D* texture = item.system->texture.get();
        // The first test keeps back() off an empty list. A new batch starts at the quad count so
        // far, so it has to be opened before AddQuad appends.
        if (batches_.empty() || batches_.back().additive != additive || batches_.back().texture != texture)
            batches_.push_back({particleCount(), 0, additive, texture});
        AddQuad(item, right, up, lighting);
        ++batches_.back().quadCount;
    }
}

void ParticleBatch::AddQuad(const Item& item, Vector3 right, Vector3 up, const EffectLighting* lighting) {
    const ParticleSystem& ps = *item.system;
    const Particle& p = *item.particle;
    Vector3 c = ps.WorldPosition(p);
    float half = ps.CurrentSize(p) * 0.5f;
    Color col = ps.CurrentColor(p);
    // Null for additive particles, which keep their own colour; the tint leaves alpha alone.
    if (lighting) {
        Vector3 light = lighting->At(c);
        col.r *= light.x;
        col.g *= light.y;
        col.b *= light.z;
    }
    Vector3 rx = right * half, uy = up * half;
    // Same order as the uv table below: bottom-left, top-left, top-right, bottom-right. Changing
    // one without the other would turn or mirror the texture.
    const Vector3 corners[4] = {c - rx - uy, c - rx + uy, c + rx + uy, c + rx - uy};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
        vertices_.push_back(
            {corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], col.r, col.g, col.b, col.a});
}

} // namespace crumple
