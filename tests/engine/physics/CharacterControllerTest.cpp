/*
 * Walks a capsule character into steps and ramps, drops it and casts a ray at it, and checks where
 * things end up. The walking tests build their obstacles first, then make a walker and drive it
 * with one SimpleMove per physics step. Even a falling character gets a zero move each step,
 * because gravity is applied inside the move.
 */
#include "engine/physics/CharacterController.h"
#include "PhysicsFixture.h"

namespace crumple::test {
namespace {

class CharacterControllerTest : public PhysicsFixture {
protected:
    // Takes the position of the feet. The object's own position is the middle of the 2 m capsule,
    // hence 1 m higher here and the − 1.0f wherever tests work back to the feet.
    CharacterController* Walker(Vector3 feet) {
        GameObject* o = Make("Walker", feet + Vector3(0, 1.0f, 0));
        auto* cc = o->AddComponent<CharacterController>();
        cc->SetRadius(0.4f);
        cc->SetHeight(2.0f);
        Steps(1);
        return cc;
    }
    // Walks along +z at 2 m/s for `seconds`, gravity applied by the mover.
    void Walk(CharacterController* cc, float seconds) {
        // 2 s / 0.02 s gives 100 moves, up to 4 m on open ground.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            cc->SimpleMove(Vector3(0, 0, 2));
            Steps(1);
        }
    }
};

TEST_F(CharacterControllerTest, ClimbsAStepWithinStepOffset) {
    Ground();
    Box(Vector3(0, 0.15f, 3), Vector3(4, 0.3f, 2)); // a 0.3 m step, front face at z = 2
    CharacterController* cc = Walker(Vector3(0, 0, 0));
    Walk(cc, 2.0f);
    float feet = cc->transform()->position().y - 1.0f;
    // 0.6 m past the face is more than the 0.4 m radius, so the whole capsule is beyond the step's
    // front edge.
    EXPECT_GT(cc->transform()->position().z, 2.6f);
    EXPECT_NEAR(feet, 0.3f, 0.1f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, TooHighAStepIsAWall) {
    Ground();
    Box(Vector3(0, 0.3f, 3), Vector3(4, 0.6f, 2));
    CharacterController* cc = Walker(Vector3(0, 0, 0));
    Walk(cc, 2.0f);
    // With radius 0.4 a blocked capsule stands at about 2 − 0.4 = 1.6; the limit of 1.7 leaves
    // some slack.
    EXPECT_LT(cc->transform()->position().z, 2.0f - 0.3f);
    EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Sides);
}

TEST_F(CharacterControllerTest, StopsAtASteepSlope) {
    Ground();
    // A 60° ramp rising along +z from z = 2.
    GameObject* ramp = Box(Vector3(0, 0, 2.0f + 2.0f), Vector3(4, 0.2f, 8));
    ramp->transform()->SetRotation(Quaternion::Euler(-60.0f, 0, 0));
    // Puts the ramp's upper front edge, (0, 0.1, −4) in its own space, at ground level at z = 2,
    // so the slope starts without a lip.
    ramp->transform()->SetPosition(Vector3(0, 0, 2.0f) +
                                   Quaternion::Euler(-60.0f, 0, 0) * Vector3(0, -0.1f, 4));
    CharacterController* cc = Walker(Vector3(0, 0, 0));
    Walk(cc, 3.0f);
    float feet = cc->transform()->position().y - 1.0f;
    EXPECT_LT(feet, 0.35f); // at most a step's height up the ramp
    EXPECT_LT(cc->transform()->position().z, 2.5f);
}

TEST_F(CharacterControllerTest, WalksUpAGentleSlopeAndFallsWithGravity) {
    Ground();
    GameObject* ramp = Box(Vector3(0, 0, 0), Vector3(4, 0.2f, 8));
    Quaternion tilt = Quaternion::Euler(-20.0f, 0, 0);
    ramp->transform()->SetRotation(tilt);
    ramp->transform()->SetPosition(Vector3(0, 0, 2.0f) + tilt * Vector3(0, -0.1f, 4));
    CharacterController* cc = Walker(Vector3(0, 0, 0));
    Walk(cc, 3.0f);
    EXPECT_GT(cc->transform()->position().y - 1.0f, 0.8f);
    // Off a ledge it falls.
    CharacterController* faller = Walker(Vector3(20, 5, 0));
    Steps(1);
    for (int i = 0; i < 25; ++i) {
        faller->SimpleMove(Vector3::zero());
        Steps(1);
    }
    EXPECT_LT(faller->transform()->position().y, 5.0f);
    EXPECT_LT(faller->velocity().y, -1.0f);
}

TEST_F(CharacterControllerTest, RaysHitTheCapsule) {
    CharacterController* cc = Walker(Vector3(0, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, -5), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.get(), cc);
    EXPECT_NEAR(hit.point.z, -0.4f, 0.01f);
}

} // namespace
} // namespace crumple::test
