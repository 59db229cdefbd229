/*
 * Gives a test its own Engine with a PhysicsWorld added in the constructor, and simulated time
 * stands still until the test steps it. The builders go through Make, which places the object in
 * the active scene before a collider is added and, for a mass above zero, a Rigidbody; a mass of 0
 * leaves a collider without a body. Steps and Seconds then move the scene on in whole fixed steps.
 */
#pragma once
// A live engine with a physics world, and helpers to build small test scenes.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <gtest/gtest.h>
#include <vector>

namespace crumple::test {

class PhysicsFixture : public ::testing::Test {
protected:
    // The engine takes ownership of the world; the member is a plain pointer for access and must
    // not be deleted.
    PhysicsFixture() { world = engine.AddSystem(std::make_unique<PhysicsWorld>()); }

    GameObject* Make(const char* name, Vector3 position = Vector3::zero(), Transform* parent = nullptr) {
        GameObject* o = engine.activeScene().CreateGameObject(name, parent);
        o->transform()->SetPosition(position);
        return o;
    }
    GameObject* Ground(float y = 0.0f) {
        GameObject* g = Make("Ground", Vector3(0, y, 0));
        g->AddComponent<PlaneCollider>();
        return g;
    }
    // A box; with mass > 0 it gets a rigid body.
    GameObject* Box(Vector3 position, Vector3 size, float mass = 0.0f, const char* name = "Box") {
        GameObject* o = Make(name, position);
        o->AddComponent<BoxCollider>()->SetSize(size);
        if (mass > 0.0f) o->AddComponent<Rigidbody>()->SetMass(mass);
        return o;
    }
    GameObject* Ball(Vector3 position, float radius, float mass = 0.0f) {
        GameObject* o = Make("Ball", position);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        if (mass > 0.0f) o->AddComponent<Rigidbody>()->SetMass(mass);
        return o;
    }
    // Runs whole fixed steps.
    void Steps(int n) {
        // Feeding exactly one fixed step per call keeps rendered frames and physics steps in line,
        // with no fraction carried over.
        float dt = engine.time().fixedDeltaTime;
        for (int i = 0; i < n; ++i)
            engine.Step(dt);
    }
    // Adding 0.5 rounds to the nearest count: a quotient of 49.9999 would otherwise be cut to 49
    // steps.
    void Seconds(float s) { Steps(static_cast<int>(s / engine.time().fixedDeltaTime + 0.5f)); }

    Engine engine;
    PhysicsWorld* world = nullptr;
};

// Records the messages a component receives.
class MessageLog : public Component {
    CRUMPLE_COMPONENT(MessageLog)
public:
    // Stored as copies, because the callbacks receive references that need not outlive the call.
    std::vector<Collision> enters, stays, exits;
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    void OnCollisionEnter(const Collision& c) override { enters.push_back(c); }
    void OnCollisionStay(const Collision& c) override { stays.push_back(c); }
    void OnCollisionExit(const Collision& c) override { exits.push_back(c); }
    void OnTriggerEnter(Collider&) override { ++triggerEnters; }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
};

} // namespace crumple::test
