// A panel's way from fixed to loose to torn off, and back on repair.
#include "game/Scripts/GamePlay/Damage/DetachableObject.h"
#include "engine/core/Log.h"
#include "engine/physics/HingeJoint.h"
#include "tests/game/Scripts/GamePlay/Damage/DamageRig.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// A door on the rig's right side, hinged at its front edge, with a window pane that breaks when it comes off.
struct Door {
    // These are plain pointers to objects the rig's engine owns, so a Door is cheap to copy but is
    // only good while its rig lives.
    DetachableObject* part = nullptr;
    DamageableObject* glass = nullptr;
    BoxCollider* collider = nullptr;
    BoxCollider* spare = nullptr; // authored switched off
};

// Call it from the rig's `extend` callback, while the car is still inactive, so that the authored
// fields are set before the part wakes. `author` runs last and can override the defaults given
// here.
Door AddDoor(DamageRig& r, const std::function<void(DetachableObject&)>& author) {
    Scene& scene = r.engine.activeScene();
    GameObject* door = scene.CreateGameObject("Door", r.car->transform());
    door->transform()->SetLocalPosition({1.0f, 0.5f, 0.5f});
    Door d;
    d.collider = door->AddComponent<BoxCollider>();
    d.collider->SetSize({0.05f, 0.4f, 0.9f});
    // The object's pivot is the hinge line. A 0.9 m long box centred 0.45 m behind it reaches from
    // the pivot to the rear edge, z 0.5 to -0.4 on the car.
    d.collider->SetCenter({0.0f, 0.0f, -0.45f});
    d.spare = door->AddComponent<BoxCollider>();
    d.spare->SetEnabled(false);
    d.part = door->AddComponent<DetachableObject>();
    d.part->Mass = 20.0f;
    d.part->BreakForce = kUnbreakable;
    PartJoint hinge;
    hinge.hingeAxis = Vector3::up();
    hinge.useLimits = true;
    hinge.maxLimit = 70.0f;
    d.part->Joints = {hinge};
    GameObject* pane = scene.CreateGameObject("Pane", door->transform());
    d.glass = pane->AddComponent<DamageableObject>();
    // An empty function, as the repair test passes, keeps the defaults.
    if (author) author(*d.part);
    return d;
}

// With LooseForce 10 and the reserve in use, forces of 4 add up to 4, 8, 12, so the third loosens
// the part. Without the reserve each force is judged alone: 4 never does it, and exactly 10 is
// enough.
TEST(DetachableObject, TheReserveWearsDownOrASingleForceMustReachIt) {
    struct Case {
        bool useLoseHealth;
        std::vector<float> forces;
        int looseAfter; // 0: never
    };
    const Case cases[] = {{true, {4, 4, 4}, 3}, {false, {4, 4, 4}, 0}, {false, {10}, 1}};
    for (const Case& c : cases) {
        // Declared before the rig because the rig's constructor fills it in through the callback.
        // Each case needs a new pair, since a loosened part would carry its state into the next
        // one.
        Door door;
        DamageRig rig([&](DamageRig& r) {
            door = AddDoor(r, [&](DetachableObject& p) {
                p.LooseForce = 10.0f;
                p.UseLoseHealth = c.useLoseHealth;
            });
        });
        int looseAfter = 0;
        // The loop stops at the first force that loosens the part, so the result is the number of
        // forces used, or still 0 if none did.
        for (size_t i = 0; i < c.forces.size() && looseAfter == 0; ++i) {
            door.part->SetDamageForce(c.forces[i]);
            if (door.part->IsLoose()) looseAfter = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(looseAfter, c.looseAfter);
    }
}

TEST(DetachableObject, LooseItHangsOnItsHingeTakingItsMassAndKillingItsGlassOnce) {
    Door door;
    DamageRig rig(
        [&](DamageRig& r) { door = AddDoor(r, [](DetachableObject& p) { p.LooseForce = -1.0f; }); });
    door.part->SetDamageForce(1e6f);
    EXPECT_FALSE(door.part->IsLoose()) << "LooseForce below 0: damage never loosens it";
    int deaths = 0;
    // Attached before the part is loosened, so a death raised inside SetAsLoose is counted as well
    // as one raised in a later step.
    door.glass->OnDeathAction.Add([&] { ++deaths; });
    // Loosens the part directly, without regard to LooseForce, which the huge force above could
    // not get past.
    door.part->SetAsLoose();
    EXPECT_TRUE(door.part->IsLoose());
    ASSERT_NE(door.part->Hinge(), nullptr);
    EXPECT_EQ(door.part->Hinge()->connectedBody(), rig.body);
    // The 20 kg door now hangs as a body of its own, so its mass leaves the car: 1500 - 20 = 1480.
    // Without this it would count twice.
    EXPECT_FLOAT_EQ(rig.body->mass(), 1480.0f);
    // Several steps give the glass the chance to be killed again, which the count of one rules
    // out.
    rig.Step(5);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(door.glass->IsDead());
    EXPECT_FALSE(door.part->IsDetached());
}

TEST(DetachableObject, SpeedTearsItOffInItsDirectionAndSlowingDownResetsTheTimer) {
    // The door is taken by reference because the callback fills it in while the rig is being
    // built.
    auto rig = [](Door& door) {
        return std::make_unique<DamageRig>([&door](DamageRig& r) {
            // Held straight: the swinging door would slowly turn the free-floating body.
            r.body->SetConstraints(RigidbodyConstraints::FreezeRotation);
            door = AddDoor(r, [](DetachableObject& p) {
                PartJoint& j = p.Joints.front();
                j.UseDetachSpeed = true;
                j.maxDetachSpeed = 20.0f;
                j.DetachTime = 2.0f;
                // 1 makes forward the tearing direction; the second half of the test drives the
                // other way.
                j.carDirection = 1;
                // The spring goes from the first value at rest to the second at maxDetachSpeed. At
                // 10 of 20 m/s that is 10 + (30 - 10) * 0.5 = 20.
                j.springForce = 10.0f;
                j.springForceMaxSpeed = 30.0f;
                j.springTargetPosition = 5.0f;
                j.springTargetPositionMaxSpeed = 60.0f;
            });
        });
    };
    // Sets the velocity again before every step, so the pull of the door cannot slow the car below
    // the speed under test. Adding 0.5 rounds the step count, so 0.2 s is 10 steps despite float
    // error, and the loop ends early once the part is off.
    auto drive = [](DamageRig& r, Door& d, Vector3 velocity, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / DamageRig::kDt + 0.5f) && !d.part->IsDetached(); ++i) {
            r.body->SetVelocity(velocity);
            r.Step();
        }
    };
    Door forward;
    auto a = rig(forward);
    forward.part->SetAsLoose();
    drive(*a, forward, Vector3::forward() * 10.0f, 0.2f);
    EXPECT_FLOAT_EQ(forward.part->Hinge()->spring().spring, 20.0f) << "halfway to maxDetachSpeed";
    // 1.5 s is short of the 2 s DetachTime, so the door is still on when the car slows to 19 m/s.
    drive(*a, forward, Vector3::forward() * 25.0f, 1.5f);
    drive(*a, forward, Vector3::forward() * 19.0f, 0.1f);
    EXPECT_EQ(forward.part->DetachTimer(), 0.0f) << "below maxDetachSpeed the timer starts over";
    // Had the timer kept its first 1.5 s, the door would come off during this run. Starting from
    // zero it reaches only 1.9 s, and the next 0.2 s takes it past 2.
    drive(*a, forward, Vector3::forward() * 25.0f, 1.9f);
    EXPECT_FALSE(forward.part->IsDetached());
    drive(*a, forward, Vector3::forward() * 25.0f, 0.2f);
    EXPECT_TRUE(forward.part->IsDetached()) << "2 s above maxDetachSpeed";
    EXPECT_EQ(forward.part->transform()->parent(), nullptr);

    Door reverse;
    auto b = rig(reverse);
    reverse.part->SetAsLoose();
    // 3 s at 25 m/s would be long and fast enough going forward, so only the direction keeps the
    // door on.
    drive(*b, reverse, Vector3::back() * 25.0f, 3.0f);
    EXPECT_FALSE(reverse.part->IsDetached()) << "reversing is not its tearing direction";
    // The target stays at its resting value too; speed in the wrong direction does not move it
    // towards 60.
    EXPECT_FLOAT_EQ(reverse.part->Hinge()->spring().targetPosition, 5.0f);
}

TEST(DetachableObject, RepairPutsItBackWithItsCollidersAsAuthored) {
    Door door;
    DamageRig rig([&](DamageRig& r) { door = AddDoor(r, {}); });
    door.part->SetAsLoose();
    rig.Step(3);
    door.part->Detach();
    EXPECT_TRUE(door.spare->enabled()) << "a torn-off part collides with all its colliders";
    // Time for the freed door to move on its own, so the repair has a real displacement to undo.
    rig.Step(10);
    // The checks follow without a step, so this call has to finish the whole repair itself.
    rig.damage->ForceRestoreCar();
    EXPECT_FALSE(door.part->IsLoose());
    EXPECT_FALSE(door.part->IsDetached());
    EXPECT_EQ(door.part->transform()->parent(), rig.car->transform());
    EXPECT_TRUE(door.part->transform()->localPosition() == Vector3(1.0f, 0.5f, 0.5f));
    // The body the part had while loose must be gone, or the door would no longer be carried as a
    // fixed child of the car.
    EXPECT_EQ(door.part->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(door.collider->enabled());
    // Detaching switched this one on, so the repair has to go back to the authored state and not
    // simply enable every collider.
    EXPECT_FALSE(door.spare->enabled());
    EXPECT_FLOAT_EQ(rig.body->mass(), rig.damage->InitialMass());
    EXPECT_FALSE(door.glass->IsDead());
}

TEST(DetachableObject, APartWithoutJointsIsLoggedAndSimplyFallsOff) {
    // Must exist before the rig, because the error is logged while the rig is built.
    LogCapture log;
    Door door;
    DamageRig rig([&](DamageRig& r) { door = AddDoor(r, [](DetachableObject& p) { p.Joints.clear(); }); });
    EXPECT_TRUE(log.Contains("[Door] DetachableObject without Joints", LogLevel::Error));
    door.part->SetAsLoose();
    rig.Step();
    EXPECT_TRUE(door.part->IsDetached());
    // With gravity off, 10 steps of 0.02 s at 5 m/s cover about 1 m, twice what the check asks
    // for.
    rig.body->SetVelocity(Vector3::forward() * 5.0f);
    rig.Step(10);
    EXPECT_GT(rig.car->transform()->position().z, 0.5f) << "the car goes on without it";
}

// A part loose from the start: the immediate repair gives the body its whole mass back, the smooth one
// resets the mass first and then loosens the part again.
TEST(DetachableObject, APartLooseFromTheStartAfterEitherRepair) {
    for (bool smooth : {false, true}) {
        Door door;
        DamageRig rig([&](DamageRig& r) {
            r.damage->SmoothMeshRestore = smooth;
            // 0 means loose from the start, whereas a negative value, as in the hinge test, means
            // damage never loosens the part.
            door = AddDoor(r, [](DetachableObject& p) { p.LooseForce = 0.0f; });
        });
        rig.Step();
        EXPECT_TRUE(door.part->IsLoose());
        rig.damage->RestoreCar();
        // The smooth repair runs over many steps, and 60 of them (1.2 s) let it finish; the
        // immediate one needs a single step.
        rig.Step(smooth ? 60 : 1);
        EXPECT_TRUE(door.part->IsLoose());
        EXPECT_FLOAT_EQ(rig.body->mass(), rig.damage->InitialMass() - (smooth ? 20.0f : 0.0f)) << smooth;
    }
}

} // namespace
} // namespace crumple::test
