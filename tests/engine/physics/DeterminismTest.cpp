/*
 * Runs one scripted drive twice, each time in a new engine, and requires both runs to end in
 * exactly the same state. The scenario drives, steers and brakes a car among falling crates and
 * hands back the final poses as a flat list of floats, which the test compares one by one without
 * a tolerance.
 */
#include "WheelChassis.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include <gtest/gtest.h>
#include <vector>

namespace crumple::test {
namespace {

// A driving car among falling crates, run from scratch; returns every pose component at the end.
std::vector<float> RunScenario() {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    Scene& scene = engine.activeScene();
    scene.CreateGameObject("Ground")->AddComponent<PlaneCollider>();
    WheelChassis car = WheelChassis::Build(scene, Vector3::zero());
    std::vector<GameObject*> crates;
    for (int i = 0; i < 12; ++i) {
        GameObject* c = scene.CreateGameObject("Crate");
        // Rows of four: x runs from −1.5 to 1.5, z is 8, 9 or 10 by integer division, and each
        // crate starts 0.7 m above the one before.
        c->transform()->SetPosition(
            Vector3(static_cast<float>(i % 4) - 1.5f, 2.0f + i * 0.7f, 8.0f + (i / 4)));
        c->transform()->SetRotation(Quaternion::Euler(i * 7.0f, i * 13.0f, 0));
        c->AddComponent<BoxCollider>()->SetSize(Vector3(0.6f, 0.6f, 0.6f));
        c->AddComponent<Rigidbody>()->SetMass(20.0f);
        crates.push_back(c);
    }
    for (int step = 0; step < 300; ++step) {
        // The motor pulls for 150 steps, the car coasts, then brakes from step 221; steering comes
        // in at step 101, while the motor still pulls.
        car.SetMotor(step < 150 ? 400.0f : 0.0f, false, true);
        for (size_t w = 0; w < 2; ++w)
            car.wheels[w]->SetSteerAngle(step > 100 ? 15.0f : 0.0f);
        car.SetBrake(step > 220 ? 2000.0f : 0.0f);
        engine.Step(0.02f);
    }
    std::vector<float> out;
    auto add = [&](Transform* t) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    };
    // The car must go first: the test reads values 0 and 2 as its x and z.
    add(car.root->transform());
    for (GameObject* c : crates)
        add(c->transform());
    out.push_back(car.wheels[2]->rpm());
    return out;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSameSimulation) {
    std::vector<float> first = RunScenario();
    std::vector<float> second = RunScenario();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "value " << i;
    // The car went somewhere (the scenario exercises the wheels).
    EXPECT_GT(std::fabs(first[0]) + std::fabs(first[2]), 2.0f);
}

} // namespace
} // namespace crumple::test
