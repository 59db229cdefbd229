/*
 * Asks the physics world for raycasts and box overlaps in small hand-built scenes and compares the
 * answers with positions worked out from the shapes. Rays mostly run straight down, so the height
 * of the hit tells which collider answered, and the ground's surface at y = 0 is the fallback when
 * nothing above it counts. The first tests cover what a query reports and filters, then when moved
 * colliders become visible to it, and last the terrain and mesh shapes. Physics settings are
 * static calls, so a setting changed inside a test affects the queries after it.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace crumple::test {
namespace {

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, NearestHitWithPointNormalDistanceAndBody) {
    Ground();
    GameObject* box = Box(Vector3(0, 2, 0), Vector3(1, 1, 1), 3.0f);
    box->GetComponent<Rigidbody>()->SetIsKinematic(true);
    RaycastHit hit;
    // The direction has length 2 on purpose. The distance must still come out in metres, 10 - 2.5
    // = 7.5, and not as 3.75 multiples of the direction.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -2, 0), hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody.get(), box->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), box->transform());
    // Five metres from y = 10 end at y = 5, well above the box top at 2.5.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), 5.0f));
}

TEST_F(QueryTest, AllHitsOneEntryPerColliderPlaneOnce) {
    Ground();
    Box(Vector3(0, 2, 0), Vector3(1, 1, 1));
    Box(Vector3(0, 4, 0), Vector3(1, 1, 1));
    // The three entries are the two boxes and the ground.
    std::vector<RaycastHit> hits = Physics::RaycastAll(Vector3(0, 10, 0), Vector3::down());
    EXPECT_EQ(hits.size(), 3u);
    RaycastHit buffer[2];
    // Three colliders lie on the ray but the buffer holds two, so the return value is the number
    // written, not the number met. The ground is the farthest and is the one left out.
    int n = Physics::RaycastNonAlloc(Vector3(0, 10, 0), Vector3::down(), buffer);
    ASSERT_EQ(n, 2);
    // The buffer keeps the nearest hits.
    EXPECT_NEAR(std::max(buffer[0].point.y, buffer[1].point.y), 4.5f, 1e-3f);
    // Taking max and min keeps the test independent of the order in which the buffer is filled.
    EXPECT_NEAR(std::min(buffer[0].point.y, buffer[1].point.y), 2.5f, 1e-3f);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    Ground();
    Box(Vector3(0, 2, 0), Vector3(2, 2, 2));
    Ball(Vector3(5, 2, 0), 1.0f);
    RaycastHit hit;
    // The box spans y 1 to 3 and the ray starts at its centre. Leaving through the bottom face at
    // y = 1 is not a hit, so the ground answers. The ball below repeats this for a sphere.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 2, 0), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vector3(5, 2, 0), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

TEST_F(QueryTest, MasksAndTriggerHandlingFilter) {
    Ground();
    GameObject* near = Box(Vector3(0, 4, 0), Vector3(1, 1, 1));
    near->SetLayer(8);
    GameObject* trigger = Box(Vector3(0, 6, 0), Vector3(1, 1, 1));
    trigger->GetComponent<Collider>()->SetIsTrigger(true);
    GameObject* ignored = Box(Vector3(0, 8, 0), Vector3(1, 1, 1));
    ignored->SetLayer(2); // Ignore Raycast
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        float expectedY;
    };
    // From the top down the tops are 8.5 (layer 2), 6.5 (trigger), 4.5 (layer 8) and 0 (ground,
    // layer 0). Each case removes some of them, and the highest one left gives expectedY.
    // AllLayers, for example, brings layer 2 back, while a mask of 1 << 0 with triggers ignored
    // leaves only the ground.
    const Case cases[] = {
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, 6.5f}, // triggers hit by default
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, 4.5f},
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, 8.5f},
        {1 << 0, QueryTriggerInteraction::Ignore, 0.0f},
        {1 << 8, QueryTriggerInteraction::Collide, 4.5f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 0), Vector3::down(), hit, 100.0f, c.mask, c.triggers));
        EXPECT_NEAR(hit.point.y, c.expectedY, 1e-3f) << "mask " << c.mask;
    }
    // The same default call that gave 6.5 in the first case now passes through the trigger,
    // because a query that names no trigger rule follows this global setting.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 0), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 1e-3f);
    // No object is on layer 12, so even the ground is filtered out.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 20, 0), Vector3::down(), hit, 100.0f, 1 << 12));
}

TEST_F(QueryTest, BoxOverlapFindsEachColliderItTouchesByMaskAndTriggerRule) {
    Ground();
    GameObject* crate = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 20.0f, "Crate");
    crate->SetLayer(8);
    GameObject* trigger = Box(Vector3(3, 0.5f, 0), Vector3(1, 1, 1));
    trigger->GetComponent<Collider>()->SetIsTrigger(true);
    // A body of two boxes: one entry for each box the query touches.
    GameObject* pair = Box(Vector3(-4, 0.5f, 0), Vector3(1, 1, 1), 50.0f, "Pair");
    // The position is in world space although the object has a parent. The second box spans z 1.5
    // to 2.5, a metre clear of the first one, which ends at 0.5.
    GameObject* second = Make("Second", Vector3(-4, 0.5f, 2), pair->transform());
    second->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    Steps(1);
    struct Case {
        const char* what;
        Vector3 center, half;
        int mask;
        QueryTriggerInteraction triggers;
        size_t expected;
    };
    // The second vector holds half extents. The crate fills y 0 to 1: a query at 0.5 ± 0.6 dips
    // below the ground's surface and counts two, while 1.0 ± 0.3 stays above it and counts one.
    // For the pair, z 1 ± 1.4 runs from -0.4 to 2.4 and so reaches into both boxes.
    const Case cases[] = {
        {"the crate and the ground under it",
         {0, 0.5f, 0},
         {0.6f, 0.6f, 0.6f},
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         2},
        {"the crate only, above the ground",
         {0, 1.0f, 0},
         {0.4f, 0.3f, 0.4f},
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         1},
        {"masked out", {0, 1.0f, 0}, {0.4f, 0.3f, 0.4f}, 1 << 0, QueryTriggerInteraction::Ignore, 0},
        {"a trigger, ignored",
         {3, 1.0f, 0},
         {0.4f, 0.3f, 0.4f},
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         0},
        {"a trigger, asked for",
         {3, 1.0f, 0},
         {0.4f, 0.3f, 0.4f},
         Physics::AllLayers,
         QueryTriggerInteraction::Collide,
         1},
        {"both boxes of one body",
         {-4, 1.0f, 1},
         {0.4f, 0.3f, 1.4f},
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         2},
        {"empty air", {0, 5.0f, 0}, {1, 1, 1}, Physics::AllLayers, QueryTriggerInteraction::Collide, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Physics::OverlapBox(c.center, c.half, Quaternion::identity(), c.mask, c.triggers).size(),
                  c.expected)
            << c.what;
    // Turned, a long thin box reaches the crate from the side.
    Quaternion turned = Quaternion::Euler(0, 90, 0);
    // Turned 90° about y, the 1.2 half length lies along x and covers 0.3 to 2.7, past the crate's
    // face at x = 0.5. Unturned, the same box covers only x 1.4 to 1.6 and misses.
    EXPECT_EQ(Physics::OverlapBox({1.5f, 1.0f, 0}, {0.1f, 0.1f, 1.2f}, turned, 1 << 8,
                                  QueryTriggerInteraction::Ignore)
                  .size(),
              1u);
    EXPECT_TRUE(Physics::OverlapBox({1.5f, 1.0f, 0}, {0.1f, 0.1f, 1.2f}, Quaternion::identity(), 1 << 8,
                                    QueryTriggerInteraction::Ignore)
                    .empty());
}

TEST_F(QueryTest, MovedCollidersAreSeenAfterTheStepOrASync) {
    // One collider without a body and one on a kinematic body, so both kinds must follow a sync.
    // There is no ground here, so a miss really means the spot is empty.
    GameObject* box = Box(Vector3(0, 2, 0), Vector3(1, 1, 1));
    GameObject* body = Box(Vector3(20, 2, 0), Vector3(1, 1, 1), 1.0f);
    body->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(1);
    box->transform()->SetPosition(Vector3(10, 2, 0));
    body->transform()->SetPosition(Vector3(30, 2, 0));
    // Queries see the poses of the last step until the transforms are synced.
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), 20.0f));
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), 20.0f));
    EXPECT_TRUE(Physics::Raycast(Vector3(10, 10, 0), Vector3::down(), 20.0f));
    EXPECT_TRUE(Physics::Raycast(Vector3(30, 10, 0), Vector3::down(), 20.0f));
    // With automatic syncing every query does it.
    Physics::SetAutoSyncTransforms(true);
    box->transform()->SetPosition(Vector3(-10, 2, 0));
    EXPECT_TRUE(Physics::Raycast(Vector3(-10, 10, 0), Vector3::down(), 20.0f));
    // A collider added since the step is found without a sync.
    Physics::SetAutoSyncTransforms(false);
    // Automatic syncing is switched off first, otherwise the query's own sync could be what finds
    // the new box.
    Box(Vector3(50, 2, 0), Vector3(1, 1, 1));
    EXPECT_TRUE(Physics::Raycast(Vector3(50, 10, 0), Vector3::down(), 20.0f));
}

TEST_F(QueryTest, HeightfieldSitsAtItsCornerAndMatchesSampleHeight) {
    // The object's position is the terrain's lowest x and z corner, so 20 m from -10 puts the
    // middle samples at x = 0.
    GameObject* t = Make("Terrain", Vector3(-10, 0, -10));
    auto* terrain = t->AddComponent<TerrainCollider>();
    // 3 × 3 samples over 20 m: a ridge along x = 0 two metres high.
    ASSERT_TRUE(terrain->SetHeights(3, 3, {0, 2, 0, 0, 2, 0, 0, 2, 0}, Vector3(20, 0, 20)));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    // Halfway between the samples at x = -10 and x = 0 the height is 1. The off-centre z also
    // checks the sample order: with z running fastest the ridge would lie along z = 0 and the
    // height here would be 1.4.
    ASSERT_TRUE(Physics::Raycast(Vector3(-5, 10, 3), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(terrain->SampleHeight(Vector3(-5, 0, 3)), 1.0f, 1e-4f);
    // A 2 × 2 grid needs four heights, so three are refused.
    EXPECT_FALSE(terrain->SetHeights(2, 2, {0, 0, 0}, Vector3(1, 0, 1)));
}

TEST_F(QueryTest, MeshColliderRebuildsWhenItsMeshIsAssignedAgain) {
    GameObject* o = Make("Mesh");
    auto* mesh = o->AddComponent<MeshCollider>();
    std::vector<Vector3> flat = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    // Two triangles form a 10 m square, wound so that (b - a) × (c - a) points up, towards the
    // rays.
    mesh->SetMesh(flat, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 10, 1), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    std::vector<Vector3> bent = flat;
    for (Vector3& v : bent)
        v.y = 1.5f;
    // The miss after clearing shows that the old shape is gone, and the new height of 1.5 tells
    // the rebuilt mesh from the first one at 0.
    mesh->ClearMesh();
    EXPECT_FALSE(Physics::Raycast(Vector3(1, 10, 1), Vector3::down(), 20.0f));
    mesh->SetMesh(bent, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(Physics::Raycast(Vector3(1, 10, 1), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    // A bad index list is refused with an error and leaves no shape.
    LogCapture log;
    // Four vertices allow indices 0 to 3. The ray must miss afterwards, so the valid mesh set
    // before does not survive the refused one.
    mesh->SetMesh(bent, {0, 1, 7});
    EXPECT_FALSE(Physics::Raycast(Vector3(1, 10, 1), Vector3::down(), 20.0f));
    EXPECT_TRUE(log.Contains("MeshCollider mesh has triangle index 7"));
}

TEST_F(QueryTest, ConvexMeshOnABodyCollides) {
    Ground();
    GameObject* o = Make("Rock", Vector3(0, 3, 0));
    auto* mesh = o->AddComponent<MeshCollider>();
    mesh->SetConvex(true);
    // The eight corners of a 2 m cube come with an empty index list: a convex shape is built from
    // the points alone.
    mesh->SetMesh(std::vector<Vector3>{{-1, -1, -1},
                                       {1, -1, -1},
                                       {-1, 1, -1},
                                       {1, 1, -1},
                                       {-1, -1, 1},
                                       {1, -1, 1},
                                       {-1, 1, 1},
                                       {1, 1, 1}},
                  std::vector<int>{});
    o->AddComponent<Rigidbody>()->SetMass(5);
    // The cube's underside falls 2 m, which takes about 0.64 s, and the rest of the time lets it
    // settle with its centre one half-height above the ground.
    Seconds(2.0f);
    EXPECT_NEAR(o->transform()->position().y, 1.0f, 0.03f);
}

} // namespace
} // namespace crumple::test
