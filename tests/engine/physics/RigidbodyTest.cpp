/*
 * Sets up bodies, changes them through Rigidbody or Transform, runs whole fixed steps and compares
 * position or velocity with values worked out by hand. Impulses can be read from the velocity at
 * once, whereas forces and accelerations need a step to act. Several tests therefore run a step
 * first, so that the body is already being simulated when it is changed, and another after a
 * destroy or a new parent, so that the change reaches the world.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"

namespace crumple::test {
namespace {

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, BoxRestingOnTheGroundStaysPut) {
    Ground();
    GameObject* box = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 10.0f);
    Seconds(1.0f);
    // The reference is taken after a second of settling; the ten seconds that follow may move the
    // box no more than 1 mm, which catches slow creep that a height check would miss.
    Vector3 settled = box->transform()->position();
    Seconds(10.0f);
    EXPECT_LT(Vector3::Distance(box->transform()->position(), settled), 0.001f);
    EXPECT_NEAR(settled.y, 0.5f, 0.02f);
}

TEST_F(RigidbodyTest, FastBodiesDoNotTunnel) {
    // A box dropped from 100 m onto a 0.5 m floor.
    Box(Vector3(0, -0.25f, 0), Vector3(20, 0.5f, 20));
    // It lands after about 4.5 s at some 44 m/s, which is 0.88 m per 0.02 s step and more than the
    // floor's thickness.
    GameObject* box = Box(Vector3(0, 100, 0), Vector3(1, 1, 1), 5.0f);
    // A sphere at 100 m/s into a 0.5 m wall.
    Box(Vector3(50, 5, 20), Vector3(10, 10, 0.5f));
    GameObject* ball = Ball(Vector3(50, 5, 0), 0.25f, 1.0f);
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    // 2 m per step, four times the thickness of the wall, so checking only the end position of
    // each step could miss it.
    ball->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 100));
    Seconds(6.0f);
    EXPECT_GT(box->transform()->position().y, 0.0f);
    EXPECT_LT(ball->transform()->position().z, 20.0f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected; // m/s after one step of a 2 kg body pushed with 10 units
    };
    // Force and Acceleration are spread over the 0.02 s step, while Impulse and VelocityChange act
    // in full; Force and Impulse are divided by the mass. For 10 units on 2 kg that gives 0.1,
    // 0.2, 5 and 10 m/s.
    for (Case c : {Case{ForceMode::Force, 10.0f / 2.0f * 0.02f}, Case{ForceMode::Acceleration, 10.0f * 0.02f},
                   Case{ForceMode::Impulse, 10.0f / 2.0f}, Case{ForceMode::VelocityChange, 10.0f}}) {
        GameObject* o = Box(Vector3(0, 100, 0), Vector3(1, 1, 1), 2.0f);
        auto* rb = o->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        Steps(1);
        rb->AddForce(Vector3(10, 0, 0), c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        Destroy(o);
        Steps(1);
    }
}

TEST_F(RigidbodyTest, PointVelocityAndForceAtPosition) {
    GameObject* o = Box(Vector3(0, 10, 0), Vector3(2, 2, 2), 1.0f);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    Steps(1);
    rb->SetAngularVelocity(Vector3(0, 1, 0));
    // Spinning about +Y: a point at +X moves along −Z.
    Vector3 v = rb->GetPointVelocity(o->transform()->position() + Vector3(1, 0, 0));
    EXPECT_NEAR(v.z, -1.0f, 1e-5f);
    rb->SetAngularVelocity(Vector3::zero());
    // The arm (1, 0, 0) crossed with the push (0, 0, 1) gives (0, -1, 0), hence a negative turn
    // about y, while the 1 kg body also gains the full 1 m/s along z.
    rb->AddForceAtPosition(Vector3(0, 0, 1), o->transform()->position() + Vector3(1, 0, 0),
                           ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
    EXPECT_LT(rb->angularVelocity().y, 0.0f);

    // Moved by its transform and pushed through its new centre before the next step: no turn about the old
    // one.
    rb->SetAngularVelocity(Vector3::zero());
    rb->SetPosition(o->transform()->position() + Vector3(0, 0, 200));
    // Had the centre of mass stayed 200 m behind, this push of 1 would act on a 200 m arm and spin
    // the body hard, so the near-zero result shows that the centre is current without a step.
    rb->AddForceAtPosition(Vector3(0, 1, 0), rb->worldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 0.0f, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassMovesWithoutMovingTheObject) {
    Ground();
    GameObject* o = Box(Vector3(0, 0.5f, 0), Vector3(2, 1, 1), 10.0f);
    auto* rb = o->GetComponent<Rigidbody>();
    Steps(2);
    EXPECT_NEAR(rb->centerOfMass().x, 0.0f, 1e-5f);
    Vector3 before = o->transform()->position();
    // The box reaches 1 m to either side, so a centre at 0.8 is still above its base and it must
    // stay standing.
    rb->SetCenterOfMass(Vector3(0.8f, 0, 0));
    Steps(1);
    EXPECT_LT(Vector3::Distance(o->transform()->position(), before), 0.01f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, before.x + 0.8f, 0.01f);
    // A centre of mass beyond the box's edge tips it over.
    rb->SetCenterOfMass(Vector3(1.5f, 0, 0));
    Seconds(3.0f);
    // A dot product under 0.5 means a tilt of more than 60 degrees.
    EXPECT_LT(Vector3::Dot(o->transform()->up(), Vector3::up()), 0.5f);
}

TEST_F(RigidbodyTest, TransformWritesTeleportTheBody) {
    GameObject* o = Box(Vector3(0, 10, 0), Vector3(1, 1, 1), 1.0f);
    Steps(5);
    o->transform()->SetPosition(Vector3(5, 20, 0));
    Steps(1);
    EXPECT_NEAR(o->transform()->position().x, 5.0f, 1e-4f);
    // The body has been falling for about 0.1 s, so the step after the move lowers it by roughly
    // 0.02 m; the tolerance leaves room for that.
    EXPECT_NEAR(o->transform()->position().y, 20.0f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesBodies) {
    Ground();
    GameObject* pusher = Box(Vector3(-2, 0.5f, 0), Vector3(1, 1, 1), 1.0f, "Pusher");
    pusher->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* box = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    for (int i = 0; i < 100; ++i) {
        Vector3 p = pusher->transform()->position();
        // Targets 0.02 m beyond the current position, so 100 steps carry the pusher 2 m, from -2
        // to 0, at 1 m/s.
        pusher->GetComponent<Rigidbody>()->MovePosition(p + Vector3(0.02f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 0.0f, 1e-3f);
    // The pusher's front face ends at x = 0.5 and the box is half a metre deep from face to
    // centre, so a box that was pushed all the way is at 1 or beyond.
    EXPECT_GT(box->transform()->position().x, 1.0f);
}

TEST_F(RigidbodyTest, FreezeConstraintsHoldAxes) {
    GameObject* o = Box(Vector3(0, 10, 0), Vector3(1, 1, 1), 1.0f);
    auto* rb = o->GetComponent<Rigidbody>();
    // Gravity stays on and a torque follows, so the frozen height and the frozen rotation are both
    // put under load.
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    Steps(1);
    rb->AddTorque(Vector3(5, 5, 5), ForceMode::Impulse);
    Seconds(1.0f);
    EXPECT_NEAR(o->transform()->position().y, 10.0f, 1e-4f);
    EXPECT_TRUE(o->transform()->rotation() == Quaternion::identity());
}

TEST_F(RigidbodyTest, NonFiniteInputIsRefusedAndLogged) {
    GameObject* o = Box(Vector3(0, 10, 0), Vector3(1, 1, 1), 1.0f);
    auto* rb = o->GetComponent<Rigidbody>();
    Steps(1);
    LogCapture log;
    float nan = std::numeric_limits<float>::quiet_NaN();
    rb->AddForce(Vector3(nan, 0, 0));
    rb->SetVelocity(Vector3(0, nan, 0));
    rb->SetMass(nan);
    // The force here is valid and only the point is not a number; that must be enough to refuse
    // the call.
    rb->AddForceAtPosition(Vector3(1, 0, 0), Vector3(0, 0, nan));
    Steps(2);
    EXPECT_TRUE(o->transform()->position().IsFinite());
    EXPECT_TRUE(rb->velocity().IsFinite());
    EXPECT_EQ(rb->mass(), 1.0f);
    // The first value that is not finite is logged, the repeats only counted (a bad force comes every
    // step); the mass has its own message. The count is told once, when the body goes.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    for (int i = 0; i < 100; ++i)
        rb->AddForce(Vector3(nan, 0, 0));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // Destroyed at once rather than at a later step, so the closing message is written while the
    // capture is still running.
    DestroyImmediate(o);
    // The count is the velocity and the force at a bad point from the first group, plus the 100
    // forces of the loop. The first force was logged in full and the mass has its own message, so
    // neither is included.
    EXPECT_TRUE(
        log.Contains("[Box] Rigidbody ignored 102 more values that were not finite", LogLevel::Error));
}

TEST_F(RigidbodyTest, ReparentedCollidersJoinAndLeaveBodies) {
    Ground();
    GameObject* body = Box(Vector3(0, 5, 0), Vector3(1, 1, 1), 1.0f, "Body");
    // Gravity is held back until the part has joined, so that both start the fall together.
    body->GetComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* part = Box(Vector3(3, 5, 0), Vector3(1, 1, 1), 0.0f, "Part");
    Steps(2);
    part->transform()->SetParent(body->transform());
    // Steps run between the new parent and the check, giving the world time to attach the collider
    // to the body above it.
    Steps(2);
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());
    body->GetComponent<Rigidbody>()->SetUseGravity(true);
    Seconds(2.0f);
    EXPECT_LT(part->transform()->position().y, 1.0f); // fell with the body
    part->transform()->SetParent(nullptr);
    Steps(2);
    EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(RigidbodyTest, DestroyedBodyLeavesTheWorld) {
    Ground();
    GameObject* a = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    Steps(2);
    Destroy(a);
    Steps(2);
    // The space is free: a ray down hits the ground, not the box.
    RaycastHit hit;
    // The box top was at y = 1, so a shape left behind would stop the ray there instead of at 0.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
}

} // namespace
} // namespace crumple::test
