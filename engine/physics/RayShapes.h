#pragma once
// A ray's first entry into the simple shapes wheels usually stand on, by arithmetic: exact where Bullet's
// convex cast iterates towards the surface. Directions are unit; a ray that starts inside a shape (or on its
// surface) does not hit it, as with the collision world's own rays.
#include <LinearMath/btTransform.h>

namespace crumple {

struct RayEntry {
    float distance = 0.0f;
    btVector3 normal{0, 0, 0}; // world space, facing the ray's origin
};

class RayShapes {
public:
    // Nearer than this (m) counts as starting inside: the collision world reports such hits at distance 0.
    static constexpr float kInsideDistance = 1e-5f;

    // Whether the ray meets the axis-aligned box [min, max] before `length` (also from inside).
    static bool MeetsBounds(const btVector3& origin, const btVector3& direction, float length,
                            const btVector3& min, const btVector3& max);
    // The box of `halfExtents` about the origin of `pose`.
    static bool Box(const btTransform& pose, const btVector3& halfExtents, const btVector3& origin,
                    const btVector3& direction, float length, RayEntry& entry);
    // The sphere of `radius` about `center`.
    static bool Sphere(const btVector3& center, float radius, const btVector3& origin,
                       const btVector3& direction, float length, RayEntry& entry);
};

} // namespace crumple
