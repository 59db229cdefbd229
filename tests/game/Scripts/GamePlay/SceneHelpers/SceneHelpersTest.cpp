// The scene movers on a live physics world: MoveRB's end points and ping-pong (directly set and through
// kinematic moves), RotateRB's rate about the body's own axes, LookAtTransform's aim in its parent's space
// and what each does when its object lacks the piece it needs.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/LookAtTransform.h"
#include "game/Scripts/GamePlay/MoveRB.h"
#include "game/Scripts/GamePlay/RotateRB.h"
#include <gtest/gtest.h>
#include <vector>

namespace crumple::test {
namespace {

constexpr float kStep = 0.02f;

class SceneHelpersFixture : public ::testing::Test {
protected:
    SceneHelpersFixture() { engine.AddSystem(std::make_unique<PhysicsWorld>()); }

    GameObject* Node(const char* name, Vector3 position, Transform* parent = nullptr) {
        GameObject* o = engine.activeScene().CreateGameObject(name, parent);
        o->transform()->SetPosition(position);
        return o;
    }
    Rigidbody* KinematicBox(GameObject* o) {
        o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        return rb;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(kStep);
    }

    Engine engine;
    LogCapture log;
};

// Distance travelled from the start point along the way to the end point.
float Along(Vector3 position, Vector3 start, Vector3 end) {
    return Vector3::Dot(position - start, (end - start).normalized());
}

TEST_F(SceneHelpersFixture, MoveRBCoversSpeedTimesStepAndTurnsBackOnTheStepAfterLanding) {
    // The end points are local to a turned, shifted parent: local +Z of the parent is world +X.
    for (bool useMovePosition : {false, true}) {
        GameObject* parent = Node("Rig", {5, 0, 0});
        parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        GameObject* platform = Node("Platform", {5, 1, 0}, parent->transform());
        KinematicBox(platform);
        auto* mover = platform->AddComponent<MoveRB>();
        mover->StartPosition = {0, 1, 0};
        mover->EndPosition = {0, 1, 1};
        mover->Speed = 10.0f;
        mover->UseRBMovePosition = useMovePosition;

        std::vector<float> along;
        for (int i = 0; i < 12; ++i) {
            Steps(1);
            along.push_back(Along(platform->transform()->position(), {5, 1, 0}, {6, 1, 0}));
        }
        EXPECT_NEAR((mover->GlobalEndPosition - Vector3(6, 1, 0)).magnitude(), 0.0f, 1e-5f);
        // 0.2 m a step; it lands on the end point in step 5 and heads back from step 6.
        const float expected[12] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.2f, 0.4f};
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(along[i], expected[i], 1e-4f)
                << "step " << i + 1 << " movePosition " << useMovePosition;
        Destroy(parent);
        Steps(1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SceneHelpersFixture, MoveRBWithEqualEndPointsStaysPut) {
    GameObject* platform = Node("Platform", {3, 2, 1});
    KinematicBox(platform);
    auto* mover = platform->AddComponent<MoveRB>();
    mover->StartPosition = mover->EndPosition = {3, 2, 1};
    mover->UseRBMovePosition = true;
    Steps(50);
    EXPECT_LT((platform->transform()->position() - Vector3(3, 2, 1)).magnitude(), 1e-5f);
}

TEST_F(SceneHelpersFixture, RotateRBTurnsAtItsRateAboutItsOwnAxes) {
    struct Case {
        Quaternion initial;
        Vector3 rate;
        float seconds;
    };
    const Quaternion rolled = Quaternion::Euler(0, 0, 90); // its own up now points along world −X
    for (Case c : {Case{Quaternion::identity(), {0, 90, 0}, 1.0f}, Case{rolled, {0, 90, 0}, 1.0f},
                   Case{rolled, {0, 90, 0}, 0.5f}, Case{Quaternion::identity(), {-45, 0, 0}, 2.0f}}) {
        GameObject* barrier = Node("Barrier", {0, 5, 0});
        barrier->transform()->SetRotation(c.initial);
        KinematicBox(barrier);
        barrier->AddComponent<RotateRB>()->RotateVelocity = c.rate;
        Steps(static_cast<int>(c.seconds / kStep + 0.5f));
        Quaternion expected = c.initial * Quaternion::Euler(c.rate * c.seconds);
        EXPECT_LT(Quaternion::Angle(barrier->transform()->rotation(), expected), 0.05f)
            << "rate " << c.rate.x << "," << c.rate.y << " for " << c.seconds << " s";
        Destroy(barrier);
        Steps(1);
    }
}

TEST_F(SceneHelpersFixture, LookAtTransformAimsInItsParentsSpaceWithItsOffsets) {
    GameObject* parent = Node("Fork", {0, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* strut = Node("Strut", {0, 1, 0}, parent->transform());
    GameObject* target = Node("Anchor", {0, 1, 10});
    auto* look = strut->AddComponent<LookAtTransform>();
    look->TargetTransform = target->transform();
    Steps(1);
    EXPECT_LT(Vector3::Angle(strut->transform()->forward(), {0, 0, 1}), 0.01f);

    // The offset lifts the aim in the parent's space; the rotation offset turns the part after the aim.
    look->LocalPositionOffset = {0, 10, 0};
    look->RotationOffset = {0, 90, 0};
    Steps(1);
    Vector3 aim = (Vector3(0, 10, 0) + Vector3(0, 0, 10)).normalized();
    Quaternion expected =
        parent->transform()->rotation() *
        Quaternion::LookRotation(parent->transform()->InverseTransformDirection(Vector3(0, 0, 10)) +
                                 Vector3(0, 10, 0)) *
        Quaternion::Euler(0, 90, 0);
    EXPECT_LT(Quaternion::Angle(strut->transform()->rotation(), expected), 0.01f);
    EXPECT_GT(Vector3::Dot(strut->transform()->right() * -1.0f, aim), 0.999f); // turned 90° to its right
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SceneHelpersFixture, MissingPiecesAreLoggedByNameAndNothingMoves) {
    GameObject* slider = Node("SliderWithoutBody", {0, 0, 0});
    auto* mover = slider->AddComponent<MoveRB>();
    mover->EndPosition = {0, 0, 5};
    GameObject* spinner = Node("SpinnerWithoutBody", {0, 0, 0});
    spinner->AddComponent<RotateRB>()->RotateVelocity = {0, 90, 0};
    GameObject* strut = Node("StrutWithoutTarget", {0, 0, 0});
    strut->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    auto* look = strut->AddComponent<LookAtTransform>();
    Steps(10);
    EXPECT_TRUE(log.Contains("[SliderWithoutBody] MoveRB without Rigidbody", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[SpinnerWithoutBody] RotateRB without Rigidbody", LogLevel::Error));
    EXPECT_TRUE(
        log.Contains("[StrutWithoutTarget] LookAtTransform without TargetTransform", LogLevel::Error));
    EXPECT_EQ(log.Count(LogLevel::Error), 3); // once each, not every frame
    EXPECT_EQ(slider->transform()->position(), Vector3::zero());
    EXPECT_EQ(spinner->transform()->rotation(), Quaternion::identity());
    EXPECT_LT(Quaternion::Angle(strut->transform()->rotation(), Quaternion::Euler(0, 30, 0)), 1e-3f);

    // A target destroyed later (a torn-off part): the strut holds its last aim and says so once.
    GameObject* target = Node("Anchor", {10, 0, 0});
    look->TargetTransform = target->transform();
    Steps(1);
    Quaternion aimed = strut->transform()->rotation();
    EXPECT_LT(Vector3::Angle(strut->transform()->forward(), {1, 0, 0}), 0.01f);
    Destroy(target);
    Steps(5);
    EXPECT_EQ(strut->transform()->rotation(), aimed);
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
}

} // namespace
} // namespace crumple::test
