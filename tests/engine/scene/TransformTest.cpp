// Transforms: local and world pose, point/direction/vector conversions, parenting, sibling order, paths.
#include "engine/scene/Transform.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include <gtest/gtest.h>

namespace crumple {

// For readable failures.
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

// Compares each component on its own, so a failure names the axis that is off.
void ExpectNear(Vector3 got, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, expected.x, tolerance);
    EXPECT_NEAR(got.y, expected.y, tolerance);
    EXPECT_NEAR(got.z, expected.z, tolerance);
}

// q and -q are the same rotation, so the sign of the dot product is dropped. For unit quaternions
// it is the cosine of half the angle between them, so the limit lets about half a degree through.
void ExpectSameRotation(Quaternion got, Quaternion expected) {
    EXPECT_GT(std::fabs(Quaternion::Dot(got, expected)), 1.0f - 1e-5f);
}

// Parent at (1, 2, 3), turned +90° about Y, scaled 2; child at local (1, 0, 0), scaled (1, 3, 1).
struct TransformFixture : testing::Test {
    Engine engine;
    Transform* parent = nullptr;
    Transform* child = nullptr;
    // Runs before each test on a fresh engine. The child's pose is set after it is created under
    // the parent, so those numbers are relative to the parent.
    void SetUp() override {
        parent = engine.activeScene().CreateGameObject("Parent")->transform();
        parent->SetLocalPosition({1, 2, 3});
        parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
        child = engine.activeScene().CreateGameObject("Child", parent)->transform();
        child->SetLocalPosition({1, 0, 0});
        child->SetLocalScale({1, 3, 1});
    }
};

TEST_F(TransformFixture, WorldPoseComposesUpTheChain) {
    // +90° about Y maps +X to -Z, so local (1, 0, 0) scaled by 2 lands 2 m behind the parent.
    ExpectNear(child->position(), {1, 2, 1});
    // The child has no turn of its own, so it shows the parent's.
    ExpectSameRotation(child->rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(child->lossyScale(), {2, 6, 2});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->right(), {0, 0, -1});
    ExpectNear(child->up(), {0, 1, 0});
    ExpectNear(parent->localToWorldMatrix().MultiplyPoint({1, 0, 0}), {1, 2, 1});

    // World setters must go back through the parent to find the local value. Here the offset (-1,
    // -2, -3) is turned back and halved, giving local (1.5, -1, -0.5).
    child->SetPosition({0, 0, 0});
    ExpectNear(child->position(), {0, 0, 0});
    ExpectNear(child->localPosition(), parent->InverseTransformPoint({0, 0, 0}));
    // Facing world identity under a parent turned +90° takes a local turn of -90°.
    child->SetRotation(Quaternion::identity());
    ExpectSameRotation(child->localRotation(), Quaternion::Euler(0, -90, 0));
    EXPECT_NEAR(child->eulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(TransformFixture, PointsDirectionsAndVectors) {
    struct Case {
        const char* what;
        // Each conversion is paired with its inverse, so one row checks both directions.
        Vector3 (Transform::*to)(Vector3) const;
        Vector3 (Transform::*back)(Vector3) const;
        Vector3 local, world;
    };
    // Through the child: its own scale (1, 3, 1), then the parent's 2 and rotation.
    const Case cases[] = {
        {"point: scale, rotation, position",
         &Transform::TransformPoint,
         &Transform::InverseTransformPoint,
         {0, 1, 1},
         {1 + 2, 2 + 6, 1}},
        {"direction: rotation only",
         &Transform::TransformDirection,
         &Transform::InverseTransformDirection,
         {0, 1, 1},
         {1, 1, 0}},
        {"vector: scale and rotation",
         &Transform::TransformVector,
         &Transform::InverseTransformVector,
         {0, 1, 1},
         {2, 6, 0}},
    };
    // Worked for the point row: (0, 1, 1) times (1, 3, 1) is (0, 3, 1), plus the child's position
    // is (1, 3, 1), doubled is (2, 6, 2), turned is (2, 6, -2), plus the parent's position is (3,
    // 8, 1). The vector row leaves out both positions, and the direction row leaves out the scales
    // too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear((child->*c.to)(c.local), c.world);
        ExpectNear((child->*c.back)(c.world), c.local);
    }
    // A zero scale axis cannot be inverted: that component reads 0 instead of inf/NaN.
    child->SetLocalScale({1, 0, 1});
    Vector3 back = child->InverseTransformPoint({3, 8, 1});
    EXPECT_TRUE(std::isfinite(back.y));
}

TEST_F(TransformFixture, SetParentKeepsWorldOrLocalPose) {
    Transform* other = engine.activeScene().CreateGameObject("Other")->transform();
    other->SetLocalPosition({10, 0, 0});
    other->SetLocalRotation(Quaternion::Euler(0, 0, 90));

    // Taken before the move, because SetParent rewrites the local values to hold the world pose.
    // The new parent is unscaled, so the old world scale can be kept exactly.
    Vector3 worldPos = child->position();
    Quaternion worldRot = child->rotation();
    Vector3 worldScale = child->lossyScale();
    child->SetParent(other);
    EXPECT_EQ(child->parent(), other);
    ExpectNear(child->position(), worldPos);
    ExpectSameRotation(child->rotation(), worldRot);
    ExpectNear(child->lossyScale(), worldScale);
    EXPECT_EQ(parent->childCount(), 0);

    Vector3 localPos = child->localPosition();
    // With false the local numbers stay and the world pose jumps. Local (2, 9, 1) under the first
    // parent is doubled to (4, 18, 2), turned to (2, 18, -4) and lands at (3, 20, -1).
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), localPos);
    ExpectNear(child->position(), parent->TransformPoint(localPos));

    // Without a parent, local and world are the same, so the kept world position shows up as the
    // local one.
    child->SetParent(nullptr);
    EXPECT_EQ(child->parent(), nullptr);
    ExpectNear(child->localPosition(), parent->TransformPoint(localPos));
    EXPECT_EQ(child->root(), child);
}

TEST_F(TransformFixture, CyclesAreRefused) {
    // Must exist before the refused calls so that it catches their errors.
    LogCapture log;
    // The child already hangs below the parent, so accepting this would close a loop and leave the
    // chain without a root.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    child->SetParent(child);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(child->IsChildOf(parent));
    // A transform counts as a child of itself, which is how the self-parenting case fits the same
    // rule.
    EXPECT_TRUE(child->IsChildOf(child));
    EXPECT_FALSE(parent->IsChildOf(child));
}

TEST_F(TransformFixture, SiblingOrderAndPaths) {
    Scene& s = engine.activeScene();
    // New children go to the end of the list, so the order starts as child, B, C.
    Transform* b = s.CreateGameObject("B", parent)->transform();
    Transform* c = s.CreateGameObject("C", parent)->transform();
    Transform* deep = s.CreateGameObject("Deep", c)->transform();
    EXPECT_EQ(parent->childCount(), 3);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(c->GetSiblingIndex(), 2);

    c->SetAsFirstSibling();
    EXPECT_EQ(parent->children(), (std::vector<Transform*>{c, child, b}));
    child->SetAsLastSibling();
    EXPECT_EQ(parent->children(), (std::vector<Transform*>{c, b, child}));
    // An index past the end is clamped to the last place, whereas GetChild below throws for one.
    b->SetSiblingIndex(99);
    EXPECT_EQ(parent->children(), (std::vector<Transform*>{c, child, b}));
    EXPECT_THROW(parent->GetChild(3), std::out_of_range);

    EXPECT_EQ(parent->Find("B"), b);
    EXPECT_EQ(parent->Find("C/Deep"), deep);
    EXPECT_EQ(parent->Find("Deep"), nullptr) << "a bare name looks at direct children only";
    EXPECT_EQ(parent->Find("C/Nope"), nullptr);
    EXPECT_EQ(parent->Find("B/Deep"), nullptr);
    EXPECT_EQ(deep->root(), parent);

    SCOPED_TRACE("same-named siblings: the path goes on through whichever has the rest");
    // The first C comes earlier but has no Deeper, so Find must go on to the next C instead of
    // giving up at the first match.
    Transform* c2 = s.CreateGameObject("C", parent)->transform();
    Transform* deeper = s.CreateGameObject("Deeper", c2)->transform();
    EXPECT_EQ(parent->Find("C/Deeper"), deeper);
}

TEST_F(TransformFixture, MovesAndTurns) {
    // Keeps the local values while detaching. Position and rotation are then reset, so from here
    // local and world poses agree.
    child->SetParent(nullptr, false);
    child->SetLocalPosition({0, 0, 0});
    child->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    child->Translate({0, 0, 1});
    ExpectNear(child->position(), {1, 0, 0}); // self space: along its own forward
    child->Translate({0, 0, 1}, Space::World);
    ExpectNear(child->position(), {1, 0, 1});
    // Adds to the 90° already there; at 180° forward is -Z.
    child->Rotate({0, 90, 0});
    ExpectNear(child->forward(), {0, 0, -1});
    // The target shares the child's x and y, so the look direction is straight along +Z.
    child->LookAt({1, 0, 5});
    ExpectNear(child->forward(), {0, 0, 1});
    // Seen from the pivot the child is at (1, 0, 0). A quarter turn about up takes that to (0, 0,
    // -1), which added to the pivot is the origin. The child's own facing turns as well, from +Z
    // to +X.
    child->RotateAround({0, 0, 1}, Vector3::up(), 90);
    ExpectNear(child->position(), {0, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});

    // Only growth is checked, not the size of the step.
    unsigned before = child->version();
    child->SetLocalPosition({0, 1, 0});
    EXPECT_GT(child->version(), before) << "pose changes are counted";
}

TEST(TransformScenes, ParentInAnotherSceneTakesTheObjectAlong) {
    Engine engine;
    GameObject* keeper = engine.activeScene().CreateGameObject("Keeper");
    // Puts the keeper in the persistent scene, so the later SetParent crosses from one scene to
    // another.
    DontDestroyOnLoad(keeper);
    GameObject* root = engine.activeScene().CreateGameObject("Root");
    GameObject* item = engine.activeScene().CreateGameObject("Item", root->transform());
    GameObject* itemChild = engine.activeScene().CreateGameObject("ItemChild", item->transform());
    // The whole subtree changes scene, not just the object that was moved: ItemChild has to
    // follow.
    item->transform()->SetParent(keeper->transform());
    EXPECT_EQ(item->scene(), &engine.persistentScene());
    EXPECT_EQ(itemChild->scene(), &engine.persistentScene());
    EXPECT_EQ(root->transform()->childCount(), 0);

    // Taken before the swap, since a Ref turns false once its object is destroyed while the raw
    // root pointer would dangle.
    Ref<GameObject> itemRef = item, rootRef = root;
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    EXPECT_TRUE(itemRef);
    EXPECT_FALSE(rootRef);
}

} // namespace
} // namespace crumple
