// The damage queue from contact to record, the batch rules, the vertex deformation and the repair.
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "tests/game/Scripts/GamePlay/Damage/DamageRig.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace crumple::test {
namespace {

// One row of the table below. appliedAtOnce counts the records that raise OnDamageAction inside
// OnCollision itself; waiting is what the queue still holds when it returns.
struct QueueCase {
    const char* what;
    int contacts;
    int maxContactPoints;
    float speed;
    float damageFactor;
    bool stay;
    int appliedAtOnce;
    int waiting;
};

TEST(VehicleDamageQueue, ContactsBecomeRecordsByTheRules) {
    // The first two rows differ only in the damage factor, so 0.9 m/s is not judged on its own but
    // together with that factor. The third and fourth both make three records, but only the begin
    // has them applied before OnCollision returns.
    const QueueCase cases[] = {
        {"a begin at 0.9 m/s is too weak", 1, 3, 0.9f, 1.0f, false, 0, 0},
        {"damage factor 2 makes it count", 1, 3, 0.9f, 2.0f, false, 1, 0},
        {"five contacts give three records, applied at once", 5, 3, 10.0f, 1.0f, false, 3, 0},
        {"a stay waits for the next physics step", 3, 3, 10.0f, 1.0f, true, 0, 3},
        {"MaxContactPoints 0 makes none", 5, 0, 10.0f, 1.0f, false, 0, 0},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRig rig([&](DamageRig& r) {
            r.damage->MaxContactPoints = c.maxContactPoints;
            r.damage->DamageFactor = c.damageFactor;
        });
        std::vector<float> multipliers;
        rig.damage->OnDamageAction.Add(
            [&](const DamageData& d) { multipliers.push_back(d.DamageMultiplier); });
        std::vector<Vector3> points;
        for (int i = 0; i < c.contacts; ++i)
            points.push_back({-0.4f + 0.2f * i, 0.5f, 1.0f});
        rig.damage->OnCollision(DamageRig::Head_On(points, c.speed), c.stay);
        EXPECT_EQ(static_cast<int>(multipliers.size()), c.appliedAtOnce);
        EXPECT_EQ(static_cast<int>(rig.damage->DamageQueue().size()), c.waiting);
        // Damage is shared among the records made, not the contacts reported: five contacts under
        // a limit of three give 1 / 3 each. With MaxContactPoints 0 there are no multipliers, so
        // this division by zero is never reached.
        for (float m : multipliers)
            EXPECT_FLOAT_EQ(m, 1.0f / std::min(c.contacts, c.maxContactPoints));
    }
}

TEST(VehicleDamageQueue, OlderRecordsGoFirstAndAFullQueueRefusesWholeCollisions) {
    DamageRig rig;
    std::vector<float> order;
    rig.damage->OnDamageAction.Add([&](const DamageData& d) { order.push_back(d.DamagePoint.x); });
    // Each contact has its own x (0, 0.1, 0.2, 0.3, then 0.9), which labels its record in the
    // order list. They are stays, so nothing is applied until CheckDamageQueue.
    for (int i = 0; i < 4; ++i)
        rig.damage->OnCollision(DamageRig::Head_On({{0.1f * i, 0.5f, 1.0f}}, 5.0f), true);
    rig.damage->OnCollision(DamageRig::Head_On({{0.9f, 0.5f, 1.0f}}, 5.0f), true);
    rig.damage->CheckDamageQueue();
    ASSERT_EQ(order.size(), 3u) << "at most MaxContactPoints per step";
    EXPECT_FLOAT_EQ(order[0], 0.0f);
    EXPECT_FLOAT_EQ(order[2], 0.2f);
    // Three of the five are gone, so this step takes 0.3 and then 0.9.
    rig.damage->CheckDamageQueue();
    EXPECT_FLOAT_EQ(order.back(), 0.9f) << "the newer stay follows in a later step";

    // 201 waiting: refused; 200: accepted, and the queue grows past the limit by one collision.
    DamageRig full([](DamageRig& r) { r.damage->MaxDamageQueueCount = 200; });
    // After 66 collisions 66 * 3 = 198 records wait. The 67th still gets in because the limit is
    // compared with the queue as it stands before the collision, and it brings the count to 201.
    for (int i = 0; i < 67; ++i)
        full.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.1f, 0.5f, 1}, {0.2f, 0.5f, 1}}, 5.0f),
                                 true);
    ASSERT_EQ(full.damage->DamageQueue().size(), 201u);
    full.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}}, 5.0f), true);
    EXPECT_EQ(full.damage->DamageQueue().size(), 201u);
    full.damage->CheckDamageQueue();
    full.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.1f, 0.5f, 1}, {0.2f, 0.5f, 1}}, 5.0f),
                             true);
    EXPECT_EQ(full.damage->DamageQueue().size(), 201u) << "198 + 3";
    full.damage->CheckDamageQueue();
    full.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.1f, 0.5f, 1}, {0.2f, 0.5f, 1}}, 5.0f),
                             true);
    // This collision meets 201 waiting records and is dropped whole; taking in even one of its
    // contacts would show as 202.
    full.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.1f, 0.5f, 1}, {0.2f, 0.5f, 1}}, 5.0f),
                             true);
    EXPECT_EQ(full.damage->DamageQueue().size(), 201u)
        << "200 accepts one more collision, 201 refuses the next";
}

TEST(VehicleDamageQueue, LightBodiesHitWithTheSquareRootOfTheirMassShare) {
    struct Case {
        float mass;
        bool kinematic;
        float factor;
    };
    // The car weighs 1500 kg, so 150 kg is a share of 0.1 and gives sqrt(0.1), about 0.316. At 160
    // kg the other body no longer counts as light and the factor is 1, as it is for a kinematic
    // body of 150 kg. Mass 0 means a collision with no Rigidbody at all.
    for (Case c : {Case{150.0f, false, std::sqrt(0.1f)}, Case{160.0f, false, 1.0f}, Case{150.0f, true, 1.0f},
                   Case{0.0f, false, 1.0f}}) {
        SCOPED_TRACE(c.mass);
        DamageRig rig;
        Rigidbody* other = nullptr;
        if (c.mass > 0.0f) {
            GameObject* o = rig.engine.activeScene().CreateGameObject("Other");
            o->transform()->SetPosition({0, 0, 10});
            other = o->AddComponent<Rigidbody>();
            other->SetMass(c.mass);
            other->SetIsKinematic(c.kinematic);
        }
        // Sent as a stay so that the record remains in the queue, where its MassFactor can be
        // read.
        rig.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}}, 5.0f, other), true);
        ASSERT_EQ(rig.damage->DamageQueue().size(), 1u);
        EXPECT_NEAR(rig.damage->DamageQueue().front().MassFactor, c.factor, 1e-5f);
    }
}

// The engine's health object loses, per batch, the larger of what each record gathered for it, once.
TEST(VehicleDamageQueue, HealthIsGatheredOncePerBatch) {
    // Each call builds a fresh rig, so the loss is measured from 100 health. The hits are stays
    // because they have to wait together and be taken by a single CheckDamageQueue.
    auto lossFrom = [](std::vector<float> speeds) {
        DamageRig rig;
        int calls = 0;
        rig.engineHealth->OnChangeHealthAction.Add([&](float) { ++calls; });
        for (float s : speeds)
            rig.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}}, s), true);
        rig.damage->CheckDamageQueue();
        EXPECT_EQ(calls, 1);
        return 100.0f - rig.engineHealth->Health;
    };
    float weak = lossFrom({8.0f}), strong = lossFrom({20.0f});
    // If the weak hit cost nothing, the sum of both losses would equal the larger one and the last
    // check could not tell them apart.
    ASSERT_GT(weak, 0.0f);
    ASSERT_GT(strong, weak);
    EXPECT_FLOAT_EQ(lossFrom({8.0f, 20.0f}), strong);
}

TEST(VehicleDamageDeformation, TheRadiusEndsTheDentAndTheBoundsTestSkipsFarMeshes) {
    // A force of 80 shortened to MaxCollisionMagnitude 50 gives exactly MaxDeformRadiusInMaxMag: 1 m.
    DamageRig rig([](DamageRig& r) {
        r.damage->MaxDeformRadiusInMaxMag = 1.0f;
        r.damage->UseNoise = false;
    });
    // The hit goes straight to DoSetDamage, past the queue. Columns of the front grid are 0.1 m
    // apart with column 10 at x = 0, so column 19 lies 0.9 m from the point and column 20 exactly
    // 1 m.
    rig.damage->DoSetDamage({{0.0f, 0.5f, 1.0f}, Vector3::back() * 80.0f, Vector3::back(), 1.0f, 1.0f});
    EXPECT_LT(rig.Moved(DamageRig::Front(10, 5)).z, -0.01f) << "at the point";
    EXPECT_LT(rig.Moved(DamageRig::Front(19, 5)).z, 0.0f) << "0.9 m away";
    EXPECT_EQ(rig.Moved(DamageRig::Front(20, 5)), Vector3::zero()) << "exactly at the radius";

    // 0.6 m beyond the mesh's side, more than half the radius out: the mesh is not examined at all, though
    // its edge lies within the radius.
    DamageRig far([](DamageRig& r) { r.damage->UseNoise = false; });
    EXPECT_EQ(far.damage->DeformMeshes({-1.6f, 0.5f, 1.0f}, Vector3::back() * 10.0f, 1.0f, 0.01f), 0u);
    EXPECT_TRUE(far.ShellRecord().Verts == far.ShellRecord().InitialVerts);
}

TEST(VehicleDamageDeformation, NoiseVariesTheDentWithinAFactorOfThreeAndRepeatsItself) {
    auto dent = [](bool noise) {
        DamageRig rig([noise](DamageRig& r) { r.damage->UseNoise = noise; });
        rig.damage->DeformMeshes({0.0f, 0.5f, 1.0f}, Vector3::back() * 10.0f, 1.0f, 0.01f);
        // Two vertices 0.3 m to either side of the point.
        return std::pair(rig.Moved(DamageRig::Front(7, 5)).z, rig.Moved(DamageRig::Front(13, 5)).z);
    };
    // Columns 7 and 13 mirror each other about the hit, so without noise their equal distance has
    // to give equal depth.
    auto [left, right] = dent(false);
    EXPECT_FLOAT_EQ(left, right);
    auto [noisyLeft, noisyRight] = dent(true);
    EXPECT_LE(std::max(noisyLeft, noisyRight) / std::min(noisyLeft, noisyRight), 3.0f);
    // Each call to dent builds a new rig, so an exact match means the noise cannot come from a
    // random sequence that moves on between hits.
    EXPECT_EQ(dent(true), std::pair(noisyLeft, noisyRight)) << "the same hit bends the same way";
}

TEST(VehicleDamageRepair, AtOnceEveryVertexReturnsAndTheCarStandsUpright) {
    DamageRig rig([](DamageRig& r) { r.damage->SmoothMeshRestore = false; });
    int restored = 0;
    rig.damage->OnRestoreAction.Add([&] { ++restored; });
    rig.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.3f, 0.5f, 1}}, 20.0f), false);
    // Without a dent here, the comparisons after the repair would pass even if nothing had been
    // restored.
    ASSERT_FALSE(rig.ShellRecord().Verts == rig.ShellRecord().InitialVerts);
    // The repair has to remove the roll of 40 degrees yet keep the yaw of 30; the checks on up()
    // and eulerAngles().y tell the two apart. The changed mass makes its return to 1500 visible.
    rig.body->SetRotation(Quaternion::Euler(0, 30, 40));
    rig.body->SetMass(900.0f);
    rig.Step();
    Vector3 before = rig.car->transform()->position();
    rig.vehicle->RestoreVehicle();
    rig.Step();
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(rig.ShellRecord().Verts == rig.ShellRecord().InitialVerts);
    EXPECT_TRUE(rig.ShellRecord().Mesh->vertices() == rig.ShellRecord().InitialVerts);
    EXPECT_NEAR(rig.car->transform()->position().y - before.y, 1.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(rig.car->transform()->up(), Vector3::up()), 1.0f, 1e-4f);
    EXPECT_NEAR(rig.car->transform()->eulerAngles().y, 30.0f, 0.01f);
    EXPECT_FLOAT_EQ(rig.body->mass(), 1500.0f);
    EXPECT_EQ(rig.engineHealth->Health, 100.0f);
}

TEST(VehicleDamageRepair, SmoothlyTheShapeAnimatesBackAndASecondRepairStartsOver) {
    DamageRig rig;
    rig.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}, {0.3f, 0.5f, 1}}, 20.0f), false);
    // The hit pushes the front backward, so displacements along z are negative and a healing dent
    // rises toward 0. A value above dent but below 0 is therefore a partly restored one.
    const float dent = rig.Moved(DamageRig::Front(10, 5)).z;
    ASSERT_LT(dent, -0.01f);
    rig.damage->RestoreCar();
    EXPECT_TRUE(rig.damage->IsRestoring());
    EXPECT_TRUE(rig.body->isKinematic()) << "lifted while it is repaired";
    rig.Step(18); // the lift (0.25 s) and about half the animation
    float halfway = rig.Moved(DamageRig::Front(10, 5)).z;
    EXPECT_GT(halfway, dent);
    EXPECT_LT(halfway, 0.0f);
    // The second repair begins while the body is already kinematic. If it took that as the state
    // to return to, the body would still be kinematic at the end.
    rig.damage->RestoreCar(); // abandons the first one where it stands
    rig.Step(60);
    EXPECT_FALSE(rig.damage->IsRestoring());
    EXPECT_FALSE(rig.body->isKinematic());
    EXPECT_TRUE(rig.ShellRecord().Verts == rig.ShellRecord().InitialVerts);
    EXPECT_EQ(rig.engineHealth->Health, 100.0f);
}

// Telemetry reads the dent maximum every step, so it is kept as vertices move instead of scanned; it must
// still be exactly what a scan of every vertex gives, also after a hit that pushes the deepest dent back
// (points are on the car: a repair lifts it).
TEST(VehicleDamageTelemetry, TheDentMaximumIsAFullScanAfterHitsAndRepairs) {
    DamageRig rig;
    // Squared lengths are compared and the root is taken once, at the end. The check in the loop
    // below asks for exact equality, so even a different rounding in MaxDentDistance would fail
    // it.
    auto scan = [&rig] {
        float largest = 0.0f;
        for (const DamageMeshData& record : rig.damage->DamageableMeshes())
            for (size_t i = 0; i < record.Verts.size(); ++i)
                largest = std::max(largest, (record.Verts[i] - record.InitialVerts[i]).sqrMagnitude());
        return std::sqrt(largest);
    };
    enum class Repair { None, SmoothFor20Steps, SmoothToTheEnd, AtOnce };
    struct Step {
        const char* what;
        Vector3 point; // on the car
        Vector3 force; // zero: no hit
        Repair repair;
        bool dented;
    };
    const Vector3 none, back = Vector3::back(), forward = Vector3::forward();
    // The rows share one rig and each starts from the shape the row before it left, so their order
    // matters: the hit from behind needs an earlier dent to push out, and starting a repair over
    // needs one that was cut short.
    const Step steps[] = {
        {"untouched", {}, none, Repair::None, false},
        {"a hit on the front", {0, 0.5f, 1}, back * 60.0f, Repair::None, true},
        {"a lighter hit beside it", {0.5f, 0.5f, 1}, back * 20.0f, Repair::None, true},
        {"a hit from behind that pushes the deepest dent back out",
         {0, 0.5f, -1},
         forward * 40.0f,
         Repair::None,
         true},
        {"part of a smooth repair", {}, none, Repair::SmoothFor20Steps, true},
        {"a hit while it is repaired", {-0.5f, 0.5f, 1}, back * 40.0f, Repair::None, true},
        {"the repair started over and finished", {}, none, Repair::SmoothToTheEnd, false},
        {"a hit after the repair", {0, 0.5f, 1}, back * 30.0f, Repair::None, true},
        {"a repair at once", {}, none, Repair::AtOnce, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.force != none)
            rig.damage->DoSetDamage({rig.car->transform()->TransformPoint(step.point), step.force,
                                     step.force.normalized(), 1.0f, 1.0f});
        // Set before RestoreCar so that the repair runs in the way the row asks for. Rows without
        // a repair set it to true, which leaves the flag as it was for a smooth repair begun in an
        // earlier row.
        rig.damage->SmoothMeshRestore = step.repair != Repair::AtOnce;
        if (step.repair != Repair::None) rig.damage->RestoreCar();
        if (step.repair == Repair::SmoothFor20Steps) rig.Step(20);
        if (step.repair == Repair::SmoothToTheEnd) rig.Step(80);
        EXPECT_EQ(rig.damage->MaxDentDistance(), scan());
        EXPECT_EQ(scan() > 0.0f, step.dented);
    }
}

TEST(VehicleDamageAuthoring, MistakesAreLoggedByNameAndTheCarStillWorks) {
    // The capture has to exist before the rig, because the messages are logged while the rig is
    // being built.
    LogCapture log;
    DamageRig rig([](DamageRig& r) {
        r.damage->DamageDistanceCurve = AnimationCurve();
        r.damage->MaxContactPoints = 0;
        GameObject* empty = r.engine.activeScene().CreateGameObject("EmptyPanel", r.car->transform());
        empty->AddComponent<MeshFilter>(std::make_shared<Mesh>("nothing"));
    });
    EXPECT_TRUE(log.Contains("[Car] VehicleDamageController DamageDistanceCurve is empty", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[Car] VehicleDamageController MaxContactPoints is 0", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[EmptyPanel] deformable mesh has no vertices", LogLevel::Error));
    rig.damage->OnCollision(DamageRig::Head_On({{0, 0.5f, 1}}, 30.0f), false);
    rig.body->SetVelocity(Vector3::forward() * 5.0f);
    rig.Step(10);
    EXPECT_GT(rig.car->transform()->position().z, 0.5f) << "the car goes on";
    // Nothing is checked after this repair; it only has to run through with a mesh without
    // vertices among the car's parts.
    rig.vehicle->RestoreVehicle();
    rig.Step(60);
}

} // namespace
} // namespace crumple::test
