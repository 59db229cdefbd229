// Rays into boxes and spheres by arithmetic: the exact entries of hand-worked cases, and over a fan of rays
// into a turned box and a sphere the same hits as the collision world's own cast, placed exactly.
#include "engine/physics/RayShapes.h"
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace crumple::test {
namespace {

struct RayCase {
    const char* name;
    btVector3 origin, direction;
    float length;
    std::optional<float> distance; // none: no hit
    btVector3 normal{0, 0, 0};
};

TEST(RayShapes, BoxEntriesOfWorkedCases) {
    // A 2 × 1 × 4 m box raised 1 m: faces at x ±1, y 0.5 and 1.5, z ±2.
    const btTransform pose(btQuaternion::getIdentity(), btVector3(0, 1, 0));
    const btVector3 half(1.0f, 0.5f, 2.0f);
    const RayCase cases[] = {
        {"down onto the top", {0.3f, 3, 0.5f}, {0, -1, 0}, 5, 1.5f, {0, 1, 0}},
        {"along x into the side", {-4, 1, 0}, {1, 0, 0}, 5, 3.0f, {-1, 0, 0}},
        {"back along z", {0, 1, 5}, {0, 0, -1}, 5, 3.0f, {0, 0, 1}},
        {"short of the top", {0, 3, 0}, {0, -1, 0}, 1.4f, std::nullopt},
        {"beside it", {1.2f, 3, 0}, {0, -1, 0}, 5, std::nullopt},
        {"away from it", {0, 3, 0}, {0, 1, 0}, 5, std::nullopt},
        {"from inside", {0, 1, 0}, {0, -1, 0}, 5, std::nullopt},
        {"parallel, grazing outside", {0, 1.6f, -5}, {0, 0, 1}, 10, std::nullopt},
    };
    for (const RayCase& c : cases) {
        RayEntry entry;
        const bool hit = RayShapes::Box(pose, half, c.origin, c.direction, c.length, entry);
        ASSERT_EQ(hit, c.distance.has_value()) << c.name;
        if (!hit) continue;
        EXPECT_NEAR(entry.distance, *c.distance, 1e-5f) << c.name;
        EXPECT_NEAR((entry.normal - c.normal).length(), 0.0f, 1e-5f) << c.name;
    }
}

TEST(RayShapes, SphereEntriesOfWorkedCases) {
    const btVector3 center(0, 1, 0);
    const RayCase cases[] = {
        {"down onto the top", {0, 4, 0}, {0, -1, 0}, 5, 2.0f, {0, 1, 0}},
        {"sideways at the equator", {-3, 1, 0}, {1, 0, 0}, 5, 2.0f, {-1, 0, 0}},
        {"short of it", {0, 4, 0}, {0, -1, 0}, 1.9f, std::nullopt},
        {"passing beside", {1.1f, 4, 0}, {0, -1, 0}, 5, std::nullopt},
        {"from inside", {0, 1.5f, 0}, {0, -1, 0}, 5, std::nullopt},
        {"behind the origin", {0, -2, 0}, {0, -1, 0}, 5, std::nullopt},
    };
    for (const RayCase& c : cases) {
        RayEntry entry;
        const bool hit = RayShapes::Sphere(center, 1.0f, c.origin, c.direction, c.length, entry);
        ASSERT_EQ(hit, c.distance.has_value()) << c.name;
        if (!hit) continue;
        EXPECT_NEAR(entry.distance, *c.distance, 1e-5f) << c.name;
        EXPECT_NEAR((entry.normal - c.normal).length(), 0.0f, 1e-5f) << c.name;
    }
}

TEST(RayShapes, BoundsAreMetFromOutsideAndInsideButNotPastTheRaysEnd) {
    const btVector3 min(-1, 0, -1), max(1, 2, 1);
    EXPECT_TRUE(RayShapes::MeetsBounds({0, 5, 0}, {0, -1, 0}, 3.5f, min, max));
    EXPECT_FALSE(RayShapes::MeetsBounds({0, 5, 0}, {0, -1, 0}, 2.5f, min, max));
    EXPECT_TRUE(RayShapes::MeetsBounds({0, 1, 0}, {0, -1, 0}, 0.1f, min, max));
    EXPECT_FALSE(RayShapes::MeetsBounds({0, 5, 0}, {0, 1, 0}, 10.0f, min, max));
    EXPECT_FALSE(RayShapes::MeetsBounds({3, 5, 0}, {0, -1, 0}, 10.0f, min, max));
}

struct NearestHit : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    bool normalInWorld = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal;
        normalInWorld = normalInWorldSpace;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

// The collision world's cast of the same ray, as a distance; none when it misses or starts inside.
std::optional<float> BulletCast(btCollisionShape& shape, const btTransform& pose, const btVector3& origin,
                                const btVector3& direction, float length, btVector3& normal) {
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    NearestHit cb;
    const btVector3 end = origin + direction * length;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), origin),
                                    btTransform(btQuaternion::getIdentity(), end), &object, &shape, pose, cb);
    if (!cb.hasHit() || cb.m_closestHitFraction * length <= RayShapes::kInsideDistance) return std::nullopt;
    normal = (cb.normalInWorld ? cb.normal : pose.getBasis() * cb.normal).normalized();
    return cb.m_closestHitFraction * length;
}

// How far `p` lies outside the box (0 inside).
float OutsideBox(const btTransform& pose, const btVector3& half, const btVector3& p) {
    const btVector3 local = pose.invXform(p);
    btVector3 out(0, 0, 0);
    for (int a = 0; a < 3; ++a)
        out[a] = std::max(std::fabs(local[a]) - half[a], 0.0f);
    return out.length();
}

// The collision world's convex cast stops once it is within 1 cm of the surface, so it meets a shape up to a
// few centimetres early at grazing angles (and grazes some it passes by); the arithmetic entry is exact: just
// short of it the ray is outside, just past it inside.
TEST(RayShapes, MeetTheShapesWhereTheCollisionWorldsCastDoesOnlyExactly) {
    constexpr float kStep = 1e-4f;       // m: either side of the entry
    constexpr float kCastEarly = 0.05f;  // m: the cast's lead at the most grazing rays of the fan
    constexpr float kCastReach = 0.011f; // m: how far off the surface the cast may stop
    const btTransform pose(btQuaternion(btVector3(1, 2, 0.5f).normalized(), 0.4f),
                           btVector3(0.3f, 0.5f, -0.2f));
    btBoxShape box(btVector3(1.2f, 0.4f, 0.9f));
    btSphereShape sphere(0.8f);
    const btVector3 half = box.getHalfExtentsWithMargin();
    int hits = 0;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const btVector3 origin(-2.0f + 0.2f * i, 2.5f, -2.0f + 0.2f * j);
            const btVector3 direction = btVector3(0.1f * (i - 10) / 10.0f, -1.0f, 0.05f).normalized();
            for (const bool isBox : {true, false}) {
                const char* what = isBox ? "box" : "sphere";
                const auto outside = [&](const btVector3& p) {
                    return isBox ? OutsideBox(pose, half, p)
                                 : std::max((p - pose.getOrigin()).length() - sphere.getRadius(), 0.0f);
                };
                btCollisionShape& shape = isBox ? static_cast<btCollisionShape&>(box) : sphere;
                btVector3 castNormal;
                const std::optional<float> cast =
                    BulletCast(shape, pose, origin, direction, 4.0f, castNormal);
                RayEntry entry;
                const bool hit = isBox ? RayShapes::Box(pose, half, origin, direction, 4.0f, entry)
                                       : RayShapes::Sphere(pose.getOrigin(), sphere.getRadius(), origin,
                                                           direction, 4.0f, entry);
                if (!hit) {
                    if (cast)
                        EXPECT_LE(outside(origin + direction * *cast), kCastReach)
                            << what << " grazed " << i << "," << j;
                    continue;
                }
                ASSERT_TRUE(cast.has_value()) << what << " ray " << i << "," << j;
                ++hits;
                EXPECT_GT(outside(origin + direction * (entry.distance - kStep)), 0.0f)
                    << what << " ray " << i << "," << j;
                EXPECT_EQ(outside(origin + direction * (entry.distance + kStep)), 0.0f)
                    << what << " ray " << i << "," << j;
                EXPECT_LE(*cast, entry.distance + kStep) << what << " ray " << i << "," << j;
                EXPECT_GE(*cast, entry.distance - kCastEarly) << what << " ray " << i << "," << j;
                EXPECT_LT(entry.normal.dot(direction), 0.0f) << what << " ray " << i << "," << j;
                // Away from the edges, where the cast lands on the same face, it faces the same way.
                if (entry.distance - *cast < 1e-3f)
                    EXPECT_GT(entry.normal.dot(castNormal), 0.99f) << what << " ray " << i << "," << j;
            }
        }
    EXPECT_GT(hits, 100) << "the fan reaches both shapes";
}

} // namespace
} // namespace crumple::test
