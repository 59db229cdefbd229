/*
 * Expands one authored object into a grid of copies: `count` steps along local Z, with one copy
 * per `lateral` entry at each step. Awake checks the settings before it creates anything, so a
 * rejected row stays empty. Each copy gets a running number that goes into its name and, with the
 * seed, into Unit, which keeps no state between calls.
 */
#include "game/Content/PropRow.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <cstdint>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PropRow)

namespace {
// A small counter-based generator: the same seed places the same row on every machine.
float Unit(uint32_t seed, uint32_t index, uint32_t channel) {
    // The channel keeps one copy's draws apart: 1 shifts across, 2 along, 3 turns, 4 scales.
    uint32_t h = seed * 0x9E3779B9u ^ index * 0x85EBCA6Bu ^ channel * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the division by 2^24 stays below 1 and the result
    // below +1.
    return static_cast<float>(h >> 8) / 16777216.0f * 2.0f - 1.0f; // -1..1
}

bool Finite(float v) {
    return std::isfinite(v);
}
} // namespace

void PropRow::Awake() {
    if (!mesh) {
        Log::Error("[{0}] PropRow without a mesh places nothing", name());
        return;
    }
    bool finite = Finite(spacing) && Finite(jitter) && Finite(yawJitter) && Finite(scaleJitter) &&
                  offset.IsFinite() && rotation.IsFinite() && scale.IsFinite();
    for (float l : lateral)
        finite = finite && Finite(l);
    // 2000 steps with two laterals just pass at 4000. A zero count or an empty `lateral` passes
    // too and places nothing.
    if (!finite || count < 0 || static_cast<long>(count) * static_cast<long>(lateral.size()) > kMaxCopies) {
        Log::Error("[{0}] PropRow: count, spacing, lateral and jitter must be finite, at most {1} copies",
                   name(), kMaxCopies);
        return;
    }
    Bounds local = mesh->bounds();
    for (int i = 0; i < count; ++i) {
        for (size_t side = 0; side < lateral.size(); ++side) {
            // With two laterals, step 3 yields 6 and 7. Adding a lateral renumbers the copies from
            // the second step on, which changes their jitter.
            auto n = static_cast<uint32_t>(i * static_cast<int>(lateral.size()) + static_cast<int>(side));
            auto s = static_cast<uint32_t>(seed);
            Vector3 at = offset + Vector3(lateral[side] + jitter * Unit(s, n, 1), 0.0f,
                                          i * spacing + jitter * Unit(s, n, 2));
            float yaw = yawJitter * Unit(s, n, 3) + (facesRow && lateral[side] < 0.0f ? 180.0f : 0.0f);
            float size = 1.0f + scaleJitter * Unit(s, n, 4);
            GameObject* copy =
                gameObject()->scene()->CreateGameObject(name() + " " + std::to_string(n), transform());
            copy->SetLayer(gameObject()->layer());
            copy->transform()->SetLocalPosition(at);
            copy->transform()->SetLocalRotation(Quaternion::Euler(0.0f, yaw, 0.0f) *
                                                Quaternion::Euler(rotation));
            copy->transform()->SetLocalScale(scale * size);
            copy->AddComponent<MeshFilter>(mesh);
            auto* renderer = copy->AddComponent<MeshRenderer>();
            renderer->SetSharedMaterials(materials);
            renderer->castShadows = castShadows;
            if (solid) {
                auto* box = copy->AddComponent<BoxCollider>();
                box->SetCenter(local.center);
                box->SetSize(local.size());
            }
            ++placed_;
        }
    }
}

} // namespace crumple
