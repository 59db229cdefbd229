// Resetting a car next to or on top of another: neither car may come out of it faster than it went in plus
// what gravity adds over the fall. The crash lab's parked sedan is the other car.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "scenes/CrashLab.h"
#include <cmath>
#include <string>

namespace crumple::test {
namespace {

struct ResetPlacement {
    const char* what;
    Vector3 offset; // from the parked car, in the parked car's frame
    Vector3 euler;  // the resetting car's rotation before the reset (degrees)
};

TEST(VehicleReset, NeitherCarGainsSpeedFromAResetBesideOrOnAnother) {
    const ResetPlacement placements[] = {
        {"beside, rolled on its side", {2.2f, 0.6f, 0.0f}, {0.0f, 0.0f, 90.0f}},
        {"3 m off, overlapping", {0.0f, 0.5f, 3.0f}, {0.0f, 0.0f, 90.0f}},
        {"half on the roof", {1.0f, 1.4f, 0.5f}, {0.0f, 30.0f, 0.0f}},
        {"on the roof, upside down", {0.0f, 1.5f, 0.0f}, {0.0f, 0.0f, 180.0f}},
        {"nose under the other", {0.0f, 0.3f, 3.5f}, {0.0f, 90.0f, 0.0f}},
        {"inside the other", {0.3f, 0.2f, 1.0f}, {0.0f, 10.0f, 0.0f}},
    };
    for (const ResetPlacement& p : placements) {
        CrashLab lab;
        ASSERT_TRUE(lab.ok());
        ASSERT_NE(lab.parked, nullptr);
        Transform* other = lab.parked->transform();
        lab.Step(25);
        lab.body()->SetPosition(other->TransformPoint(p.offset));
        lab.body()->SetRotation(other->rotation() * Quaternion::Euler(p.euler.x, p.euler.y, p.euler.z));
        lab.body()->SetVelocity(Vector3::zero());
        lab.body()->SetAngularVelocity(Vector3::zero());
        lab.Step(1);
        lab.car->ResetVehicle();
        EXPECT_FALSE(lab.car->ResetPending()) << p.what << ": the crash lab has room beside the car";
        // The drop from where the reset put it (its wheels hang about half a metre below the origin).
        const float height = lab.car->transform()->position().y + 0.5f;
        const float allowed = std::sqrt(2.0f * 9.81f * height) + 0.5f;
        float fastest = 0.0f, fastestOther = 0.0f;
        for (int i = 0; i < 150; ++i) {
            lab.Step();
            fastest = std::max(fastest, lab.body()->velocity().magnitude());
            fastestOther = std::max(fastestOther, lab.parked->RB()->velocity().magnitude());
        }
        EXPECT_LT(fastest, allowed) << p.what;
        EXPECT_LT(fastestOther, 0.5f) << p.what << ": the parked car was reset onto or pushed";
    }
}

// Four cars in a heap: one dropped onto a parked car, two more driven into them from both sides at 15 m/s,
// shedding panels under their wheels. Nothing in the heap (cars or parts) may reach 60 m/s.
TEST(VehicleReset, AFourCarPileUpStaysBelowSixtyMetresASecond) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    ASSERT_NE(lab.parked, nullptr);
    Transform* parked = lab.parked->transform();
    lab.Step(25);
    GameObject* onTop = Instantiate(*lab.parked->gameObject(), parked->TransformPoint({0.3f, 1.6f, 0.4f}),
                                    parked->rotation() * Quaternion::Euler(0, 25, 0));
    GameObject* fromLeft = Instantiate(*lab.parked->gameObject(), parked->TransformPoint({0, 0.05f, 9.0f}),
                                       parked->rotation() * Quaternion::Euler(0, 180, 0));
    lab.body()->SetPosition(parked->TransformPoint({0.5f, 0.05f, -9.0f}));
    lab.body()->SetRotation(parked->rotation());
    lab.Step(1);
    Vector3 towards = parked->forward();
    lab.body()->SetVelocity(towards * 15.0f);
    fromLeft->GetComponent<Rigidbody>()->SetVelocity(-towards * 15.0f);
    float fastest = 0.0f;
    std::string which;
    for (int i = 0; i < 400; ++i) {
        lab.Step();
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) {
            float v = rb->velocity().magnitude();
            if (v > fastest) {
                fastest = v;
                which = rb->name();
            }
        }
    }
    EXPECT_LT(fastest, 60.0f) << which;
    EXPECT_NE(onTop, nullptr);
}

// A car reset after a crash takes its loose panels along on their hinges: left where they hung, a hinge
// would pull a panel across the 2 m in one step and shoot it off (the per-step limit would catch it, and say
// so).
TEST(VehicleReset, LoosePanelsGoWithTheCar) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    lab.Step(25);
    // The doors and the trunk knocked loose, as a side hit leaves them: hanging on their hinges.
    for (const Ref<DetachableObject>& part : lab.damage->DetachableObjects())
        if (part && (part->name().rfind("Door", 0) == 0 || part->name() == "Trunk")) part->SetAsLoose();
    lab.Step(10);
    int hanging = 0;
    for (const Ref<DetachableObject>& part : lab.damage->DetachableObjects())
        hanging += part && part->IsLoose() && !part->IsDetached() ? 1 : 0;
    ASSERT_GT(hanging, 0) << "no panel hangs on its hinge";
    LogCapture log;
    lab.car->ResetVehicle();
    float fastest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        lab.Step();
        fastest = std::max(fastest, lab.FastestPart());
    }
    // The car drops 2 m: about 6.3 m/s, and a panel swinging on its hinge a little more.
    EXPECT_LT(fastest, 9.0f);
    EXPECT_FALSE(log.Contains("in one physics step"))
        << "a panel was yanked after the car (held by the safety net)";
}

// With no room anywhere near (a low roof over the whole lot), a reset waits rather than push the car into
// something; once the roof is gone it happens at the next physics step.
TEST(VehicleReset, WithNoRoomTheResetWaits) {
    CrashLab lab;
    ASSERT_TRUE(lab.ok());
    lab.Step(25);
    GameObject* slab = SceneManager::GetActiveScene().CreateGameObject("Low roof");
    slab->transform()->SetPosition(lab.body()->position() + Vector3(0, 3.0f, 0));
    slab->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    lab.Step(1);
    const Vector3 before = lab.body()->position();
    int resets = 0;
    lab.car->BeforeResetVehicleAction.Add([&resets] { ++resets; });
    lab.car->ResetVehicle();
    lab.Step(5);
    EXPECT_TRUE(lab.car->ResetPending());
    EXPECT_EQ(resets, 0);
    EXPECT_LT((lab.body()->position() - before).magnitude(), 0.05f) << "the car was moved into the roof";
    Destroy(slab);
    lab.Step(3);
    EXPECT_FALSE(lab.car->ResetPending());
    EXPECT_EQ(resets, 1);
}

} // namespace
} // namespace crumple::test
