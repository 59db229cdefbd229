#pragma once
// Scene queries and world settings on the running engine's physics world. Without a physics world the
// queries hit nothing and the settings read as defaults.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Object.h"
#include <limits>
#include <span>
#include <vector>

namespace crumple {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody; // the collider's body, or none
    int triangleIndex = -1;
    Transform* transform() const; // the body's transform when there is one, else the collider's
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Nearest hit along the ray within maxDistance. A ray starting inside a collider does not hit it.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider hit (one entry each), in no particular order.
    static std::vector<RaycastHit>
    RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
               int layerMask = DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // As RaycastAll into the caller's buffer: returns how many were written (the nearest ones when more
    // were hit than fit).
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                               float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every collider (one entry each) that a box of these half extents, centred and turned so, overlaps.
    static std::vector<Ref<Collider>>
    OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask = AllLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // The layer-pair collision matrix (symmetric; layers 0..31).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Contacts between the two bodies are skipped (both ways) until called again with ignore = false.
    static void IgnoreCollision(const Rigidbody& a, const Rigidbody& b, bool ignore = true);
    // The layers `layer` collides with, as a mask.
    static int GetLayerCollisionMask(int layer);

    // Pushes transform changes made since the last step to the physics world (queries do this themselves).
    static void SyncTransforms();
};

} // namespace crumple
