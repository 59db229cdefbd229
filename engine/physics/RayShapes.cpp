/*
 * Finds where a ray first enters a box or sphere. CrossSlabs clips the line against three axis
 * ranges; MeetsBounds uses it as a yes/no test, while Box first turns the ray into the box's
 * frame. Sphere solves a quadratic instead. A failed test leaves `entry` unwritten.
 */
#include "engine/physics/RayShapes.h"
#include <algorithm>
#include <cmath>

namespace crumple {

namespace {

// Below this a direction component is parallel to the slab: no division by it.
constexpr float kParallel = 1e-12f;

struct SlabCrossing {
    float enter = -1e30f, exit = 1e30f;
    int axis = -1; // the axis whose face the ray enters through
};

// Clips the whole line, so `enter` is negative when the box is behind or around the origin;
// callers apply the length limits. From x = -5 along +x, a box of ±1 gives enter 4, exit 6, axis
// 0.
bool CrossSlabs(const btVector3& origin, const btVector3& direction, const btVector3& min,
                const btVector3& max, SlabCrossing& c) {
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(direction[a]) < kParallel) {
            if (origin[a] < min[a] || origin[a] > max[a]) return false;
            continue;
        }
        float inverse = 1.0f / direction[a];
        float near = (min[a] - origin[a]) * inverse;
        float far = (max[a] - origin[a]) * inverse;
        // A negative direction component meets the max face first.
        if (near > far) std::swap(near, far);
        if (near > c.enter) {
            c.enter = near;
            c.axis = a;
        }
        c.exit = std::min(c.exit, far);
        if (c.enter > c.exit) return false;
    }
    return true;
}

} // namespace

bool RayShapes::MeetsBounds(const btVector3& origin, const btVector3& direction, float length,
                            const btVector3& min, const btVector3& max) {
    SlabCrossing c;
    // An origin inside gives a negative `enter` and still passes; a negative `exit` means the box
    // lies behind.
    return CrossSlabs(origin, direction, min, max, c) && c.exit >= 0.0f && c.enter <= length;
}

bool RayShapes::Box(const btTransform& pose, const btVector3& halfExtents, const btVector3& origin,
                    const btVector3& direction, float length, RayEntry& entry) {
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 localOrigin = pose.invXform(origin);
    // Rotation keeps lengths, so local distances hold in world space.
    const btVector3 localDirection = direction * basis; // the inverse rotation
    SlabCrossing c;
    if (!CrossSlabs(localOrigin, localDirection, -halfExtents, halfExtents, c)) return false;
    if (c.axis < 0 || c.enter <= kInsideDistance || c.enter > length) return false;
    btVector3 localNormal(0, 0, 0);
    localNormal[c.axis] = localDirection[c.axis] > 0.0f ? -1.0f : 1.0f;
    entry.distance = c.enter;
    entry.normal = basis * localNormal;
    return true;
}

bool RayShapes::Sphere(const btVector3& center, float radius, const btVector3& origin,
                       const btVector3& direction, float length, RayEntry& entry) {
    const btVector3 offset = origin - center;
    const float along = offset.dot(direction);
    const float outside = offset.length2() - radius * radius;
    if (outside <= 0.0f) return false; // starts inside
    // With centre 0, radius 1 and a ray from x = -5 along +x: along -5, outside 24, discriminant
    // 1, distance 4.
    const float discriminant = along * along - outside;
    if (discriminant < 0.0f) return false;
    const float distance = -along - std::sqrt(discriminant);
    if (distance <= kInsideDistance || distance > length) return false;
    entry.distance = distance;
    entry.normal = (offset + direction * distance) / radius;
    return true;
}

} // namespace crumple
