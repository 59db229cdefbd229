#pragma once
// A small vehicle built in code for the damage tests: a 1500 kg body with a VehicleController and a
// VehicleDamageController, a shell of two 2 m x 1 m grids of vertices 0.1 m apart (front face at z = +1,
// back face at z = -1), an engine health object behind the front face, and whatever the test adds before
// the rig starts. Gravity is off so speeds stay where a test puts them.
#include "engine/core/AnimationCurve.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include <functional>
#include <memory>
#include <vector>

namespace crumple::test {

inline MeshPtr TwoFacedShell() {
    auto mesh = std::make_shared<Mesh>("Shell");
    std::vector<Vector3> v;
    std::vector<uint32_t> t;
    for (float z : {1.0f, -1.0f}) {
        uint32_t base = static_cast<uint32_t>(v.size());
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 20; ++i)
                v.push_back({-1.0f + 0.1f * i, 0.1f * j, z});
        for (uint32_t j = 0; j < 10; ++j)
            for (uint32_t i = 0; i < 20; ++i) {
                uint32_t a = base + j * 21 + i;
                t.insert(t.end(), {a, a + 21, a + 1, a + 1, a + 21, a + 22});
            }
    }
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateBounds();
    return mesh;
}

class DamageRig {
public:
    static constexpr float kDt = 0.02f;

    // `extend` runs on the inactive car before it wakes (add parts, change authored fields).
    explicit DamageRig(const std::function<void(DamageRig&)>& extend = {}) {
        world = engine.AddSystem(std::make_unique<PhysicsWorld>());
        world->SetGravity(Vector3::zero());
        Scene& scene = engine.activeScene();
        car = scene.CreateGameObject("Car");
        car->SetActive(false);
        body = car->AddComponent<Rigidbody>();
        body->SetMass(1500.0f);
        GameObject* com = scene.CreateGameObject("COM", car->transform());
        vehicle = car->AddComponent<VehicleController>();
        vehicle->COM = com->transform();
        damage = car->AddComponent<VehicleDamageController>();
        damage->DamageDistanceCurve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        shell = scene.CreateGameObject("Shell", car->transform());
        shell->AddComponent<MeshFilter>(TwoFacedShell());
        shell->AddComponent<MeshRenderer>();
        GameObject* box = scene.CreateGameObject("Box", car->transform());
        box->transform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
        box->AddComponent<BoxCollider>()->SetSize({2.0f, 1.0f, 2.0f});
        GameObject* engineObject = scene.CreateGameObject("Engine", car->transform());
        engineObject->transform()->SetLocalPosition({0.0f, 0.5f, 0.8f});
        engineHealth = engineObject->AddComponent<DamageableObject>();
        if (extend) extend(*this);
        car->SetActive(true);
        engine.Step(kDt);
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            engine.Step(kDt);
    }

    // A contact report as the car sees it: `points` on its front face, the other side closing at `speed`.
    static Collision Head_On(std::vector<Vector3> points, float speed, Rigidbody* other = nullptr) {
        Collision col;
        for (Vector3 p : points) {
            ContactPoint c;
            c.point = p;
            c.normal = Vector3::back();
            col.contacts.push_back(c);
        }
        col.relativeVelocity = Vector3::back() * speed;
        col.rigidbody = other;
        return col;
    }

    const DamageMeshData& ShellRecord() const { return damage->DamageableMeshes().front(); }
    Vector3 Moved(int index) const {
        return ShellRecord().Verts[static_cast<size_t>(index)] -
               ShellRecord().InitialVerts[static_cast<size_t>(index)];
    }
    // Index of the front-face vertex at grid column i (x = -1 + 0.1 i) and row j (y = 0.1 j).
    static int Front(int i, int j) { return j * 21 + i; }

    Engine engine;
    PhysicsWorld* world = nullptr;
    GameObject* car = nullptr;
    GameObject* shell = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vehicle = nullptr;
    VehicleDamageController* damage = nullptr;
    DamageableObject* engineHealth = nullptr;
};

} // namespace crumple::test
