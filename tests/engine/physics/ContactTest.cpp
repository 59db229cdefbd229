#include "PhysicsFixture.h"

namespace crumple::test {
namespace {

using ContactTest = PhysicsFixture;

TEST_F(ContactTest, ImpactReportsNormalTowardsReceiverRelativeVelocityAndImpulse) {
    GameObject* ground = Ground();
    auto* groundLog = ground->AddComponent<MessageLog>();
    // 2 kg box falling at 10 m/s, no gravity, no bounce: Δv = 10 m/s, impulse ≈ 20 N·s.
    GameObject* box = Box(Vector3(0, 1.0f, 0), Vector3(1, 1, 1), 2.0f);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vector3(0, -10, 0));
    auto* log = box->AddComponent<MessageLog>();
    Steps(10);
    ASSERT_EQ(log->enters.size(), 1u);
    const Collision& c = log->enters.front();
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts)
        EXPECT_GT(p.normal.y, 0.99f); // towards the box
    EXPECT_EQ(c.collider.get(), ground->GetComponent<Collider>());
    EXPECT_EQ(c.rigidbody.get(), nullptr);
    // Ground (still) minus box (falling): points up, along the normal.
    EXPECT_NEAR(c.relativeVelocity.y, 10.0f, 0.5f);
    // The stop may take the solver two steps; the contact's impulses add up to m·Δv.
    float total = c.impulse.y;
    for (const Collision& s : log->stays)
        total += s.impulse.y;
    EXPECT_NEAR(total, 2.0f * 10.0f, 2.0f);
    EXPECT_GT(c.impulse.y, 0.0f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.2f);
    // The ground hears of the same contact with everything mirrored.
    ASSERT_EQ(groundLog->enters.size(), 1u);
    const Collision& g = groundLog->enters.front();
    EXPECT_LT(g.GetContact(0).normal.y, -0.99f);
    EXPECT_NEAR(g.relativeVelocity.y, -10.0f, 0.5f);
    EXPECT_NEAR(g.impulse.y, -c.impulse.y, 1e-4f);
    EXPECT_EQ(g.gameObject(), box);
    // Resting: stay every step, no second enter.
    EXPECT_GT(log->stays.size(), 5u);
    EXPECT_TRUE(log->exits.empty());
}

TEST_F(ContactTest, SeparatingSendsOneExit) {
    Ground();
    GameObject* box = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    auto* log = box->AddComponent<MessageLog>();
    Steps(5);
    ASSERT_EQ(log->enters.size(), 1u);
    box->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 20, 0));
    Steps(10);
    EXPECT_EQ(log->exits.size(), 1u);
    EXPECT_EQ(log->enters.size(), 1u);
}

TEST_F(ContactTest, ChildColliderContactsReachBodyAndChild) {
    Ground();
    GameObject* car = Make("Car", Vector3(0, 2, 0));
    car->AddComponent<Rigidbody>()->SetMass(100);
    auto* bodyLog = car->AddComponent<MessageLog>();
    GameObject* bumper = Make("Bumper", Vector3(0, 2, 0), car->transform());
    bumper->AddComponent<BoxCollider>()->SetSize(Vector3(2, 0.5f, 1));
    auto* childLog = bumper->AddComponent<MessageLog>();
    Seconds(2.0f);
    EXPECT_EQ(bodyLog->enters.size(), 1u);
    EXPECT_EQ(childLog->enters.size(), 1u);
    EXPECT_EQ(bumper->GetComponent<Collider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
    // The child's box rests on the ground: the body fell with it.
    EXPECT_NEAR(car->transform()->position().y, 0.25f, 0.03f);
}

// Handlers may destroy what they hear about, even at once: the rest of the step's messages still go out
// and nothing touches freed objects.
class Demolisher : public Component {
    CRUMPLE_COMPONENT(Demolisher)
public:
    bool immediate = false;
    int heard = 0;
    void OnCollisionEnter(const Collision& c) override {
        ++heard;
        GameObject* other = c.gameObject();
        if (!other || other->name == "Ground") return;
        if (immediate)
            DestroyImmediate(other);
        else
            Destroy(other);
    }
};

TEST_F(ContactTest, HandlersMayDestroyWhatTheyHit) {
    for (bool immediate : {false, true}) {
        GameObject* ground = Ground();
        GameObject* a = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f, "A");
        auto* demolisher = a->AddComponent<Demolisher>();
        demolisher->immediate = immediate;
        GameObject* b = Box(Vector3(0, 2.0f, 0), Vector3(1, 1, 1), 1.0f, "B");
        b->AddComponent<MessageLog>();
        Ref<GameObject> bRef(b);
        Seconds(1.5f);
        EXPECT_FALSE(bRef) << immediate;
        EXPECT_GE(demolisher->heard, 2); // the ground, then the box
        Destroy(a);
        Destroy(ground);
        Steps(1);
    }
}

struct TriggerFixture : PhysicsFixture {
    GameObject* Volume(Vector3 at, bool withBody) {
        GameObject* v = Box(at, Vector3(2, 2, 2), 0.0f, "Volume");
        v->GetComponent<BoxCollider>()->SetIsTrigger(true);
        if (withBody) {
            auto* rb = v->AddComponent<Rigidbody>();
            rb->SetIsKinematic(true);
        }
        return v;
    }
};

TEST_F(TriggerFixture, EnterAndExitFireOnceEach) {
    GameObject* volume = Volume(Vector3(0, 0, 5), false);
    auto* volumeLog = volume->AddComponent<MessageLog>();
    GameObject* ball = Ball(Vector3(0, 0, 0), 0.25f, 1.0f);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vector3(0, 0, 5));
    auto* ballLog = ball->AddComponent<MessageLog>();
    Seconds(3.0f);
    EXPECT_EQ(ballLog->triggerEnters, 1);
    EXPECT_EQ(ballLog->triggerExits, 1);
    EXPECT_GT(ballLog->triggerStays, 0);
    EXPECT_EQ(volumeLog->triggerEnters, 1);
    EXPECT_EQ(volumeLog->triggerExits, 1);
    // A trigger does not stop what passes through it.
    EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-3f);
    EXPECT_TRUE(ballLog->enters.empty());
}

TEST_F(TriggerFixture, TriggerTriggerPairFires) {
    GameObject* a = Volume(Vector3(0, 0, 0), true);
    GameObject* b = Volume(Vector3(5, 0, 0), false);
    auto* bLog = b->AddComponent<MessageLog>();
    Steps(2);
    a->GetComponent<Rigidbody>()->MovePosition(Vector3(4, 0, 0));
    Steps(3);
    EXPECT_EQ(bLog->triggerEnters, 1);
}

TEST_F(TriggerFixture, StaticTriggerIgnoresStaticGeometry) {
    GameObject* volume = Volume(Vector3(0, 0, 0), false);
    auto* log = volume->AddComponent<MessageLog>();
    Box(Vector3(0.5f, 0, 0), Vector3(1, 1, 1));
    Steps(3);
    EXPECT_EQ(log->triggerEnters, 0);
}

TEST_F(ContactTest, LayerMatrixKeepsIgnoredLayersApart) {
    Ground();
    GameObject* box = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    box->SetLayer(9);
    GameObject* resting = Box(Vector3(5, 0.5f, 0), Vector3(1, 1, 1), 1.0f);
    resting->SetLayer(10);
    Physics::IgnoreLayerCollision(0, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
    EXPECT_EQ(Physics::GetLayerCollisionMask(9) & 1, 0);
    Seconds(1.0f);
    EXPECT_LT(box->transform()->position().y, -1.0f);
    // A change while two colliders already touch parts them at once.
    EXPECT_NEAR(resting->transform()->position().y, 0.5f, 0.02f);
    Physics::IgnoreLayerCollision(10, 0);
    Seconds(0.5f);
    EXPECT_LT(resting->transform()->position().y, 0.0f);
}

TEST_F(ContactTest, LayersAllowedAgainPartBodiesThatAlreadyOverlap) {
    Ground();
    GameObject* a = Box(Vector3(-5, 0.5f, 0), Vector3(1, 1, 1), 1.0f, "A");
    GameObject* b = Box(Vector3(-5, 0.5f, 0.2f), Vector3(1, 1, 1), 1.0f, "B");
    a->SetLayer(11);
    b->SetLayer(12);
    Physics::IgnoreLayerCollision(11, 12);
    Seconds(1.0f); // both at rest on the ground, inside each other
    float gap = std::fabs(b->transform()->position().z - a->transform()->position().z);
    EXPECT_LT(gap, 0.3f);
    Physics::IgnoreLayerCollision(11, 12, false);
    Seconds(0.5f);
    EXPECT_GT(std::fabs(b->transform()->position().z - a->transform()->position().z), 0.8f)
        << "the overlap is found again and pushed apart";
}

TEST_F(ContactTest, IgnoredBodyPairPassesThroughUntilAllowedAgain) {
    Ground();
    GameObject* lower = Box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1), 1.0f, "Lower");
    GameObject* upper = Box(Vector3(0, 3.0f, 0), Vector3(1, 1, 1), 1.0f, "Upper");
    auto* a = lower->GetComponent<Rigidbody>();
    auto* b = upper->GetComponent<Rigidbody>();
    Physics::IgnoreCollision(*a, *b);
    Seconds(1.5f);
    // Both rest on the ground inside each other: the pair is skipped, the ground is not.
    EXPECT_NEAR(upper->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(lower->transform()->position().y, 0.5f, 0.05f);
    Physics::IgnoreCollision(*b, *a, false); // either order names the same pair
    Seconds(0.5f);
    EXPECT_GT(std::fabs(upper->transform()->position().y - lower->transform()->position().y) +
                  std::fabs(upper->transform()->position().x - lower->transform()->position().x) +
                  std::fabs(upper->transform()->position().z - lower->transform()->position().z),
              0.5f)
        << "allowed again, the overlap is pushed apart";
}

// Contacts take energy out or pass it on, never make it: a heavy body run into a stack of stiff, light crates
// (with soft contacts, as the cars have, and with hard ones), and crates started half inside each other.
// From one step to the next the bodies' kinetic energy grows by no more than their fall gave them (pushing
// overlapping bodies apart may lift them, which is not motion) and a rounding share.
struct EnergyCase {
    const char* name;
    float ramSpeed;  // m/s of the 1 450 kg ram; 0: no ram
    float stiffness; // the ram's contact stiffness (0: hard contacts)
    float overlap;   // m the stacked crates start inside each other
};

class ContactEnergy : public PhysicsFixture, public ::testing::WithParamInterface<EnergyCase> {
protected:
    static float Kinetic(const std::vector<Rigidbody*>& bodies) {
        float e = 0.0f;
        for (Rigidbody* rb : bodies) {
            Vector3 w = Quaternion::Inverse(rb->rotation()) * rb->angularVelocity();
            Vector3 I = rb->inertiaTensor();
            e += 0.5f * rb->mass() * rb->velocity().sqrMagnitude() +
                 0.5f * (I.x * w.x * w.x + I.y * w.y * w.y + I.z * w.z * w.z);
        }
        return e;
    }
    static float Potential(const std::vector<Rigidbody*>& bodies) {
        float e = 0.0f;
        for (Rigidbody* rb : bodies)
            e += rb->mass() * 9.81f * rb->worldCenterOfMass().y;
        return e;
    }
};

TEST_P(ContactEnergy, NoBodyGainsEnergyFromAContact) {
    const EnergyCase& k = GetParam();
    Ground();
    std::vector<Rigidbody*> bodies;
    const float crate = 0.8f;
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 3 - layer; ++i) {
            Vector3 at((i - 1 + 0.5f * layer) * (crate + 0.02f), crate * 0.5f + layer * (crate - k.overlap),
                       10.0f);
            bodies.push_back(
                Box(at, Vector3(crate, crate, crate), 20.0f, "Crate")->GetComponent<Rigidbody>());
        }
    if (k.ramSpeed > 0.0f) {
        Rigidbody* ram =
            Box(Vector3(0, 0.8f, 0), Vector3(1.8f, 1.2f, 4.4f), 1450.0f, "Ram")->GetComponent<Rigidbody>();
        if (k.stiffness > 0.0f) {
            ram->SetContactStiffness(k.stiffness);
            ram->SetContactDamping(40000.0f);
        }
        ram->SetVelocity(Vector3(0, 0, k.ramSpeed));
        bodies.push_back(ram);
    }
    float kinetic = Kinetic(bodies), potential = Potential(bodies);
    const float slack = 0.005f * kinetic + 20.0f; // J a step
    float worst = 0.0f;
    int worstStep = -1;
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        float k2 = Kinetic(bodies), p2 = Potential(bodies);
        float gain = (k2 - kinetic) - std::max(0.0f, potential - p2);
        if (gain > worst) {
            worst = gain;
            worstStep = step;
        }
        kinetic = k2;
        potential = p2;
    }
    EXPECT_LT(worst, slack) << "kinetic energy grew by " << worst << " J in step " << worstStep;
}

INSTANTIATE_TEST_SUITE_P(Crates, ContactEnergy,
                         ::testing::Values(EnergyCase{"SoftRamIntoAStack", 20.0f, 500000.0f, 0.0f},
                                           EnergyCase{"HardRamIntoAStack", 20.0f, 0.0f, 0.0f},
                                           EnergyCase{"CratesStartedInsideEachOther", 0.0f, 0.0f, 0.25f}),
                         [](const ::testing::TestParamInfo<EnergyCase>& info) { return info.param.name; });

} // namespace
} // namespace crumple::test
