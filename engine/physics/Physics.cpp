/*
 * Static entry points that hold no state of their own: each call looks up the current physics
 * world and forwards to it. When there is none, queries come back false or empty, setters do
 * nothing and getters give a fixed fallback. The buffer form of the raycast is built on the list
 * form and only trims and copies its result.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include <algorithm>

namespace crumple {
namespace {
constexpr Vector3 kDefaultGravity(0.0f, -9.81f, 0.0f);
} // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->RaycastAll(origin, direction, out, maxDistance, layerMask, triggers);
    return out;
}

std::vector<Ref<Collider>> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                               int layerMask, QueryTriggerInteraction triggers) {
    std::vector<Ref<Collider>> out;
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->OverlapBox(center, halfExtents, orientation, out, layerMask, triggers);
    return out;
}

int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // An empty buffer skips the cast, so 0 here does not mean that the ray was clear.
    if (results.empty()) return 0;
    std::vector<RaycastHit> all = RaycastAll(origin, direction, maxDistance, layerMask, triggers);
    // Sorting happens only on overflow. With 5 hits and room for 3, the 3 nearest are written in
    // order of distance; with 2 hits they keep the world's order, so callers can't rely on the
    // first being nearest.
    if (all.size() > results.size()) {
        std::partial_sort(all.begin(), all.begin() + results.size(), all.end(),
                          [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        all.resize(results.size());
    }
    std::copy(all.begin(), all.end(), results.begin());
    return static_cast<int>(all.size());
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : kDefaultGravity;
}

void Physics::SetGravity(Vector3 g) {
    // Without a world the value is dropped, not kept for a world created later.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

bool Physics::autoSyncTransforms() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->autoSyncTransforms();
}

void Physics::SetAutoSyncTransforms(bool value) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetAutoSyncTransforms(value);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Reads true without a world, unlike autoSyncTransforms, which reads false.
    return w ? w->queriesHitTriggers() : true;
}

void Physics::SetQueriesHitTriggers(bool value) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetQueriesHitTriggers(value);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

void Physics::IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

int Physics::GetLayerCollisionMask(int layer) {
    PhysicsWorld* w = PhysicsWorld::Current();
    // The all-layers fallback agrees with GetIgnoreLayerCollision, which reports no pair as
    // ignored when there is no world.
    return w ? w->GetLayerCollisionMask(layer) : AllLayers;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

} // namespace crumple
