/*
 * Builds small jointed scenes, runs the engine for a set simulated time, then checks where the
 * bodies are, how they turn and whether a break was reported. Joints are configured before the
 * first step that involves them, and a test that needs motion gives a body a velocity once the
 * scene has been stepped. Hinge tests work on a door hung by its edge or on a box with a hinge of
 * its own, while the tow tests extend the same fixture with a car and a trailer. Loops that build
 * one scene per case destroy its objects and run a step before the next case, because the next
 * scene occupies the same space.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"

namespace crumple::test {
namespace {

class JointTest : public PhysicsFixture {
protected:
    // A 1 m door on a vertical hinge at its left edge, hanging off a fixed post.
    HingeJoint* Door(GameObject*& door) {
        door = Box(Vector3(0.5f, 1, 0), Vector3(1, 2, 0.1f), 10.0f, "Door");
        // Without gravity the hinge carries no standing load, so the door turns from the spin,
        // limits or spring a test gives it.
        door->GetComponent<Rigidbody>()->SetUseGravity(false);
        auto* hinge = door->AddComponent<HingeJoint>();
        // The anchor is local to the door: the box is 1 m wide and centred at x = 0.5, so -0.5
        // puts the hinge line at world x = 0, y = 1.
        hinge->SetAnchor(Vector3(-0.5f, 0, 0));
        hinge->SetAxis(Vector3::up());
        return hinge;
    }
    // Signed shortest turn from zero, so an Euler angle of 330 reads as -30 and tests can compare
    // its absolute value with a limit.
    float Yaw(GameObject* o) { return Mathf::DeltaAngle(0.0f, o->transform()->eulerAngles().y); }
};

TEST_F(JointTest, HingeLimitsHold) {
    GameObject* door;
    HingeJoint* hinge = Door(door);
    hinge->SetUseLimits(true);
    hinge->SetLimits({-30.0f, 30.0f, 0.0f});
    Steps(1);
    // About its edge the door keeps a quarter of this spin, 1.25 rad/s or some 72 degrees/s.
    // Before drag it covers 30 degrees in under half a second, so the one-second run includes the
    // stop.
    door->GetComponent<Rigidbody>()->SetAngularVelocity(Vector3(0, 5, 0));
    Seconds(1.0f);
    // The joint's own angle and the yaw of the transform are checked apart: a hinge that reports
    // 30 degrees while the door swings further must still fail.
    EXPECT_LT(std::fabs(hinge->angle()), 32.0f);
    EXPECT_LT(std::fabs(Yaw(door)), 32.0f);
    // The hinge line stays where it was.
    Vector3 edge = door->transform()->TransformPoint(Vector3(-0.5f, 0, 0));
    EXPECT_LT(Vector3::Distance(edge, Vector3(0, 1, 0)), 0.01f);
}

TEST_F(JointTest, HingeLimitBouncinessDecidesTheRebound) {
    for (float bounciness : {0.0f, 1.0f}) {
        GameObject* door;
        HingeJoint* hinge = Door(door);
        hinge->SetUseLimits(true);
        hinge->SetLimits({-20.0f, 20.0f, bounciness});
        auto* rb = door->GetComponent<Rigidbody>();
        // Drag would slow both the swing in and the rebound, and the thresholds below assume
        // neither is damped.
        rb->SetAngularDrag(0.0f);
        Steps(1);
        rb->SetAngularVelocity(Vector3(0, 3, 0));
        float w = 0.0f; // the fastest swing back
        // At 0.75 rad/s the 20 degrees (0.35 rad) take about 0.47 s, some 23 steps of 0.02 s, so
        // the loop runs past the contact. The minimum starts at 0 and stays there unless the door
        // turns backwards.
        for (int i = 0; i < 25; ++i) {
            Steps(1);
            w = std::min(w, rb->angularVelocity().y);
        }
        // The door turns about its edge at a quarter of the spin given about its centre (0.75 rad/s).
        if (bounciness > 0.5f)
            EXPECT_LT(w, -0.5f) << "a bouncy stop throws it back";
        else
            EXPECT_GT(w, -0.1f) << "a dead stop holds it";
        Destroy(door);
        Steps(1);
    }
}

TEST_F(JointTest, EnableCollisionLetsConnectedBodiesCollide) {
    for (bool collide : {false, true}) {
        // Two overlapping boxes hinged together; the upper one is free to swing about z.
        GameObject* base = Box(Vector3(0, 5, 0), Vector3(1, 1, 1), 1.0f, "Base");
        // A kinematic base cannot be pushed away, so an overlap can be resolved only by turning
        // the arm.
        base->GetComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* arm = Box(Vector3(0.3f, 5, 0), Vector3(1, 1, 1), 1.0f, "Arm");
        arm->GetComponent<Rigidbody>()->SetUseGravity(false);
        auto* hinge = arm->AddComponent<HingeJoint>();
        hinge->SetConnectedBody(base->GetComponent<Rigidbody>());
        hinge->SetAxis(Vector3(0, 0, 1));
        // The arm's centre is 0.3 m right of the base's, so this anchor puts the hinge at the
        // centre of the base, with 0.7 m of the boxes overlapping along x.
        hinge->SetAnchor(Vector3(-0.3f, 0, 0));
        hinge->SetEnableCollision(collide);
        Seconds(1.0f);
        // Adds rad/s to degrees on purpose as a plain sign of movement: an arm that has turned and
        // come to rest still counts through its angle.
        float spin = std::fabs(arm->GetComponent<Rigidbody>()->angularVelocity().z) +
                     std::fabs(Mathf::DeltaAngle(0.0f, arm->transform()->eulerAngles().z));
        if (collide)
            EXPECT_GT(spin, 1.0f) << "the overlap pushes the arm round its hinge";
        else
            EXPECT_LT(spin, 0.1f);
        Destroy(base);
        Destroy(arm);
        Steps(1);
    }
}

TEST_F(JointTest, HingeSpringReachesItsTargetAngle) {
    GameObject* door;
    HingeJoint* hinge = Door(door);
    hinge->SetUseSpring(true);
    // The third value is the target angle in degrees. The door starts at 0 with no spin, so the
    // spring alone must bring it there, and five seconds let the motion settle.
    hinge->SetSpring({200.0f, 20.0f, 40.0f});
    Seconds(5.0f);
    EXPECT_NEAR(std::fabs(hinge->angle()), 40.0f, 2.0f);
    EXPECT_NEAR(std::fabs(Yaw(door)), 40.0f, 2.0f);
}

TEST_F(JointTest, HingeBreaksAboveItsBreakForceOnly) {
    struct Case {
        float breakForce;
        bool breaks;
    };
    // The two break forces lie on either side of the 98 N load, one well below it and one well
    // above.
    for (Case c : {Case{50.0f, true}, Case{500.0f, false}}) {
        // A 10 kg weight hangs from a hinge: about 98 N on the joint.
        GameObject* weight = Box(Vector3(0, 5, 0), Vector3(0.5f, 0.5f, 0.5f), 10.0f, "Weight");
        auto* hinge = weight->AddComponent<HingeJoint>();
        hinge->SetAnchor(Vector3(0, 0.5f, 0));
        hinge->SetBreakForce(c.breakForce);
        int heard = 0;
        float reported = 0.0f;
        // Counting calls, rather than setting a flag, makes a second report fail the test. The
        // lambda refers to locals of this iteration, so the weight is destroyed before they go out
        // of scope.
        hinge->OnJointBreakAction.Add([&](float f) {
            ++heard;
            reported = f;
        });
        Seconds(1.0f);
        EXPECT_EQ(heard, c.breaks ? 1 : 0) << c.breakForce;
        if (c.breaks) {
            EXPECT_GT(reported, c.breakForce);
            EXPECT_EQ(weight->GetComponent<HingeJoint>(), nullptr); // the joint removed itself
            // Nothing lies below: one second of free fall is about 4.9 m, which takes a released
            // weight from 5 to near 0.
            EXPECT_LT(weight->transform()->position().y, 2.0f);
        } else {
            EXPECT_NEAR(weight->transform()->position().y, 5.0f, 0.05f);
            // The hinge pointer is read only in this branch, since a broken joint has already
            // removed itself.
            EXPECT_NEAR(hinge->currentForce().magnitude(), 98.1f, 10.0f);
        }
        Destroy(weight);
        Steps(1);
    }
}

// Hears of a break through the JointBreakReceiver interface on the same object, the second route
// beside the callback that is added to the joint itself.
class BreakListener : public Component, public JointBreakReceiver {
    CRUMPLE_COMPONENT(BreakListener)
public:
    int breaks = 0;
    void OnJointBreak(float) override { ++breaks; }
};

TEST_F(JointTest, BreakIsReportedToComponentsOnTheObject) {
    GameObject* weight = Box(Vector3(0, 5, 0), Vector3(0.5f, 0.5f, 0.5f), 10.0f, "Weight");
    auto* listener = weight->AddComponent<BreakListener>();
    weight->AddComponent<HingeJoint>()->SetBreakForce(10.0f);
    Seconds(0.5f);
    EXPECT_EQ(listener->breaks, 1);
}

// Build must run before Gap or any use of the three pointers, which are null until then. It is
// called by the test and not during set-up because the starting gap differs between tests.
class TowFixture : public JointTest {
protected:
    // A car and a trailer 1 m apart, joined at their facing ends with a configurable joint whose linear
    // limit starts at the gap.
    void Build(float gap = 1.0f) {
        Ground();
        car = Box(Vector3(0, 0.5f, 0), Vector3(1.8f, 1, 4), 1500.0f, "Car");
        // Both boxes are 4 m long. With a gap of 1 the trailer's centre is at z = -5 and its nose
        // at -3, 1 m behind the car's tail at -2.
        trailer = Box(Vector3(0, 0.5f, -4.0f - gap), Vector3(1.8f, 1, 4), 800.0f, "Trailer");
        joint = trailer->AddComponent<ConfigurableJoint>();
        joint->SetConnectedBody(car->GetComponent<Rigidbody>());
        // Turned off so that the connected anchor is the tail point given below and not one
        // derived from the starting pose.
        joint->SetAutoConfigureConnectedAnchor(false);
        joint->SetAnchor(Vector3(0, 0, 2));
        joint->SetConnectedAnchor(Vector3(0, 0, -2));
        joint->SetAxis(Vector3(0, 1, 0));
        joint->SetXMotion(ConfigurableJointMotion::Limited);
        joint->SetYMotion(ConfigurableJointMotion::Limited);
        joint->SetZMotion(ConfigurableJointMotion::Limited);
        joint->SetLinearLimit({gap, 0.0f});
        joint->SetLinearLimitSpring({10000000.0f, 1000000.0f});
    }
    // Measures between the same two local points as the anchors, but from the transforms, so it
    // shows where the bodies really are and not what the joint believes.
    float Gap() {
        Vector3 a = trailer->transform()->TransformPoint(Vector3(0, 0, 2));
        Vector3 b = car->transform()->TransformPoint(Vector3(0, 0, -2));
        return Vector3::Distance(a, b);
    }
    GameObject* car = nullptr;
    GameObject* trailer = nullptr;
    ConfigurableJoint* joint = nullptr;
};

TEST_F(TowFixture, LinearLimitSpringPullsTheGapShut) {
    Build();
    Steps(5);
    EXPECT_NEAR(Gap(), 1.0f, 0.05f);
    for (int i = 0; i < 100; ++i) {
        SoftJointLimit l = joint->linearLimit();
        // Takes 4 percent off per step: 1, 0.96, 0.92 and so on, down to about 0.017 m after 100
        // steps, which is below the 0.05 m checked afterwards.
        l.limit = l.limit < 0.01f ? 0.0f : l.limit - l.limit * 0.04f;
        joint->SetLinearLimit(l);
        Steps(1);
    }
    Seconds(1.0f);
    EXPECT_LT(Gap(), 0.05f);
    // Towing: the trailer follows the car.
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 5));
    Seconds(1.0f);
    // With the gap shut and the car at its starting place the trailer would be at -4, so a greater
    // z means it was drawn along.
    EXPECT_GT(trailer->transform()->position().z, -4.0f);
}

TEST_F(TowFixture, BreaksAtItsBreakForce) {
    Build(0.0f);
    joint->SetBreakForce(20000.0f);
    bool broke = false;
    joint->OnJointBreakAction.Add([&](float) { broke = true; });
    // A quiet second first shows that the joint holds at rest, so the later break must come from
    // the jerk.
    Seconds(1.0f);
    EXPECT_FALSE(broke);
    // Bringing the 800 kg trailer to even 1 m/s within one 0.02 s step takes 40000 N, twice the
    // break force, and the car leaves at 30 m/s.
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 30));
    Steps(3);
    EXPECT_TRUE(broke);
}

TEST_F(JointTest, JointWithoutABodyIsReported) {
    GameObject* o = Make("Loose");
    // Capture starts before the hinge is added, so the message is caught whether it comes on
    // adding or in a later step.
    LogCapture log;
    o->AddComponent<HingeJoint>();
    Steps(2);
    EXPECT_TRUE(log.Contains("[Loose] HingeJoint needs a Rigidbody on the same object", LogLevel::Error));
}

TEST_F(JointTest, DestroyingTheConnectedBodyLeavesTheJointInactive) {
    GameObject* post = Box(Vector3(0, 5, 0), Vector3(0.2f, 0.2f, 0.2f), 1.0f, "Post");
    post->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* weight = Box(Vector3(0, 4, 0), Vector3(0.5f, 0.5f, 0.5f), 1.0f, "Weight");
    auto* hinge = weight->AddComponent<HingeJoint>();
    hinge->SetConnectedBody(post->GetComponent<Rigidbody>());
    Seconds(0.5f);
    EXPECT_NEAR(weight->transform()->position().y, 4.0f, 0.05f);
    Destroy(post);
    // Half a second of free fall is about 1.2 m, from 4 to near 2.8, well under the bound.
    Seconds(0.5f);
    EXPECT_LT(weight->transform()->position().y, 3.5f); // falls, not pinned to the world
}

} // namespace
} // namespace crumple::test
