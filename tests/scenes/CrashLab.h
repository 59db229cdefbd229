#pragma once
// The crash lab loaded headless with the real physics: the player's sedan, driven by the scenario, run into
// the wall, the pole or the parked sedan at a chosen speed.
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/Scripts/GamePlay/Damage/DetachableObject.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace crumple::test {

// Added after the scene loaded, it takes the car back in Start from the player's input bound first.
class CrashControl : public DirectCarControl {
    CRUMPLE_COMPONENT(CrashControl)
public:
    void Start() override {
        if (auto* car = GetComponent<CarController>()) car->SetCarControl(this);
    }
};

// Named places of the crash lab (they match assets/scenes/crash_lab.json).
struct CrashLabLayout {
    static constexpr float WallFaceZ = 80.0f; // x from -15 to 15
    static constexpr Vector3 Pole{-25.0f, 0.0f, 80.0f};
    static constexpr Vector3 ParkedCar{25.0f, 0.0f, 80.0f};
    static constexpr float SedanNose = 2.39f; // front bumper face ahead of the sedan's origin
};

// What one run into an obstacle did to the car.
struct CrashResult {
    float impactSpeed = 0.0f; // m/s, relative speed of the first contact
    float dentMax = 0.0f;     // m
    int loose = 0;
    int off = 0;
    float engineHealth = 1.0f;
    float furthestZ = -1e9f;   // the car's origin, furthest along +Z
    float fastestAfter = 0.0f; // m/s, fastest any part of the car moved after the first contact
    float shellFrontZ = -1e9f; // world z of the furthest vertex of the drawn shell
    float hullFrontZ = -1e9f;  // the same of the collision hull
    float shellDent = 0.0f;    // m, the deepest vertex of the drawn shell
    float dentWidth = 0.0f; // m across (car-local x) of the shell's vertices pushed in by half that or more
    float upright = 1.0f;   // the car's up axis against world up at the end
};

class CrashLab {
public:
    static constexpr float kFrame = 0.02f;

    // With a render back-end the lab is also drawn (screenshots); without, it runs headless. With a vehicle
    // template ("templates/vehicles/coupe.json") that vehicle takes the sedan's place at the origin.
    explicit CrashLab(std::unique_ptr<RenderBackend> render = nullptr, const char* vehicleTemplate = nullptr)
        : assets_(CRUMPLE_SOURCE_DIR "/assets") {
        // Loose panels pick their hinge at random: every lab starts from the same draw.
        Random::InitState(Random::kDefaultSeed);
        engine_.AddSystem(std::make_unique<PhysicsWorld>());
        if (render) engine_.AddSystem(std::make_unique<RenderSystem>(std::move(render)));
        bool opened = SceneManager::Get().OpenNow("crash_lab");
        EXPECT_TRUE(opened) << "assets/scenes/crash_lab.json";
        engine_.Step(kFrame);
        GameController* game = GameController::Instance();
        car = game ? game->PlayerCar1.get() : nullptr;
        if (car && vehicleTemplate) car = SwapIn(vehicleTemplate);
        if (!car || !car->RB()) {
            ADD_FAILURE() << "the crash lab has no player car";
            car = nullptr;
            return;
        }
        for (CarController* other : FindObjectsOfType<CarController>())
            if (other != car && other->gameObject()->name == "ParkedSedan") parked = other;
        damage = car->GetComponent<VehicleDamageController>();
        control = car->gameObject()->AddComponent<CrashControl>();
        car->SetCarControl(control);
        car->CollisionAction.Add([this](VehicleController*, const Collision& c) {
            if (firstContactSpeed == 0.0f) firstContactSpeed = c.relativeVelocity.magnitude();
        });
    }

    bool ok() const { return car != nullptr && damage != nullptr; }

    // The template's vehicle at the player sedan's pose; the sedan is taken out of the lab.
    CarController* SwapIn(const char* vehicleTemplate) {
        GameObject* prefab = assets_.LoadTemplate(vehicleTemplate);
        EXPECT_NE(prefab, nullptr) << vehicleTemplate;
        if (!prefab) return nullptr;
        GameObject* created = Instantiate(*prefab);
        auto* swapped = created ? created->GetComponent<CarController>() : nullptr;
        if (!swapped) return nullptr;
        Transform* sedan = GameController::Instance()->PlayerCar1->transform();
        created->transform()->SetPositionAndRotation(sedan->position(), sedan->rotation());
        // Out of the way too: the player's camera still follows it, and fades what stands in between.
        sedan->SetPosition({150.0f, 0.0f, -150.0f});
        sedan->gameObject()->SetActive(false);
        engine_.Step(kFrame);
        return swapped;
    }
    Rigidbody* body() const { return car->RB(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_.Step(kFrame);
    }

    // Puts the car `runUp` metres before `target` (nose to target along the heading), at `speed` m/s, holds
    // the speed until the first contact, then lets go and watches for `after` seconds.
    CrashResult Hit(Vector3 target, float headingDeg, float speed, float runUp = 12.0f, float after = 3.0f) {
        Quaternion heading = Quaternion::Euler(0.0f, headingDeg, 0.0f);
        Vector3 forward = heading * Vector3::forward();
        Vector3 start = target - forward * (runUp + CrashLabLayout::SedanNose);
        start.y = 0.02f;
        body()->SetPosition(start);
        body()->SetRotation(heading);
        body()->SetVelocity(Vector3::zero());
        body()->SetAngularVelocity(Vector3::zero());
        control->Release();
        Step(25);
        body()->SetVelocity(forward * speed);
        firstContactSpeed = 0.0f;
        CrashResult r;
        for (int i = 0; i < 600 && firstContactSpeed == 0.0f; ++i) {
            float v = car->CurrentSpeed();
            control->values.Acceleration = std::clamp((speed - v) * 0.6f, 0.0f, 1.0f);
            control->values.BrakeReverse = v > speed + 0.5f ? 0.3f : 0.0f;
            Step();
            r.furthestZ = std::max(r.furthestZ, car->transform()->position().z);
        }
        r.impactSpeed = firstContactSpeed;
        control->Release();
        for (int i = 0; i < static_cast<int>(after / kFrame); ++i) {
            Step();
            r.furthestZ = std::max(r.furthestZ, car->transform()->position().z);
            r.fastestAfter = std::max(r.fastestAfter, FastestPart());
        }
        r.dentMax = damage->MaxDentDistance();
        for (const Ref<DetachableObject>& part : damage->DetachableObjects()) {
            if (!part) continue;
            r.off += part->IsDetached() ? 1 : 0;
            r.loose += part->IsLoose() && !part->IsDetached() ? 1 : 0;
        }
        r.engineHealth = car->EngineHealth();
        MeasureShell(r);
        r.upright = Vector3::Dot(car->transform()->up(), Vector3::up());
        return r;
    }

    // The shell ("Body") and the collision hull: how far forward they reach and how wide the dent is.
    void MeasureShell(CrashResult& r) const {
        for (const DamageMeshData& record : damage->DamageableMeshes()) {
            const std::string& name = record.Transform->gameObject()->name;
            if (name != "Body" && name != "Collision") continue;
            float& front = name == "Body" ? r.shellFrontZ : r.hullFrontZ;
            for (size_t i = 0; i < record.Verts.size(); ++i) {
                front = std::max(front, record.Transform->TransformPoint(record.Verts[i]).z);
                if (name == "Body")
                    r.shellDent =
                        std::max(r.shellDent, (record.Verts[i] - record.InitialVerts[i]).magnitude());
            }
        }
        float minX = 1e9f, maxX = -1e9f;
        for (const DamageMeshData& record : damage->DamageableMeshes()) {
            if (record.Transform->gameObject()->name != "Body") continue;
            for (size_t i = 0; i < record.Verts.size(); ++i) {
                if ((record.Verts[i] - record.InitialVerts[i]).sqrMagnitude() < 0.05f * 0.05f) continue;
                minX = std::min(minX, record.InitialVerts[i].x);
                maxX = std::max(maxX, record.InitialVerts[i].x);
            }
        }
        r.dentWidth = maxX > minX ? maxX - minX : 0.0f;
    }

    const DetachableObject* Part(const std::string& name) const {
        for (const Ref<DetachableObject>& part : damage->DetachableObjects())
            if (part && part->name() == name) return part.get();
        return nullptr;
    }

    // The fastest of the car's body and its loose or torn-off panels.
    float FastestPart() const {
        float fastest = body()->velocity().magnitude();
        for (const Ref<DetachableObject>& part : damage->DetachableObjects())
            if (part)
                if (auto* rb = part->GetComponent<Rigidbody>())
                    fastest = std::max(fastest, rb->velocity().magnitude());
        return fastest;
    }

    CarController* car = nullptr;
    CarController* parked = nullptr;
    VehicleDamageController* damage = nullptr;
    CrashControl* control = nullptr;
    float firstContactSpeed = 0.0f;

private:
    Engine engine_;
    AssetDatabase assets_;
};

} // namespace crumple::test
