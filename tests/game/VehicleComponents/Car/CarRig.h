/*
 * Assembles a complete drivable car, its ground and a surface table in a scene that is not yet
 * active, then hands that scene to the engine. The constructor does all the wiring: body and
 * centre of mass, control source, controller settings, four wheels, and last the test's
 * `configure` callback. Tests then set values on `control`, advance time with Step or StepSeconds,
 * and read the results from `body`, `car` and `wheels`. Those pointers are borrowed from the
 * engine's active scene and are valid only while it lives.
 */
#pragma once
// A small rear-wheel-drive car built in code on a flat ground plane, with the real physics world, for the
// car controller's unit tests. Each test adjusts the authored values through `configure` before the car
// wakes, then steps the engine with a fixed frame.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <functional>
#include <memory>
#include <vector>

namespace crumple::test {

// A control source whose six values the test sets directly.
using TestControl = DirectCarControl;

// Builds a box centred on the origin from eight shared corners: 0 to 3 lie on the -z side and 4 to
// 7 on the +z side, each going round from the lower -x corner.
inline MeshPtr BoxMesh(Vector3 size) {
    auto mesh = std::make_shared<Mesh>("box");
    Vector3 h = size * 0.5f;
    mesh->SetVertices({{-h.x, -h.y, -h.z},
                       {h.x, -h.y, -h.z},
                       {h.x, h.y, -h.z},
                       {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},
                       {h.x, -h.y, h.z},
                       {h.x, h.y, h.z},
                       {-h.x, h.y, h.z}});
    // Two triangles per face, wound so that the cross product of their first two edges points
    // outwards: 0, 2, 1 gives a vector along -z. Keep that order when editing, or a face turns
    // inside out.
    mesh->SetTriangles({0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                        3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
    // Has to follow SetVertices, since the bounds are computed from the vertices.
    mesh->RecalculateBounds();
    return mesh;
}

// The start height applies to the root object. With wheel centres at local height 0 and radius
// 0.32, the default 0.6 leaves 0.28 beneath the wheels, more than the 0.2 of suspension travel, so
// the car starts with a short drop.
struct CarRigOptions {
    bool ground = true;
    float height = 0.6f;                // start height of the body origin above the ground
    std::vector<GroundConfig> surfaces; // more surface records beside asphalt
    std::function<void(CarController&)> configure;
};

class CarRig {
public:
    static constexpr float kFrame = 0.02f;

    explicit CarRig(CarRigOptions options = {}) {
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        auto scene = std::make_unique<Scene>("CarRig");
        if (options.ground) scene->CreateGameObject("Ground")->AddComponent<PlaneCollider>();
        auto* surfaces = scene->CreateGameObject("GroundDetection")->AddComponent<GroundDetection>();
        GroundConfig asphalt;
        asphalt.GroundType = GroundType::Asphalt;
        asphalt.WheelStiffness = 1.0f;
        // Asphalt stays the first record, and the surfaces from the options follow it.
        surfaces->Configs = {asphalt};
        surfaces->Configs.insert(surfaces->Configs.end(), options.surfaces.begin(), options.surfaces.end());

        GameObject* root = scene->CreateGameObject("TestCar");
        root->transform()->SetPosition({0.0f, options.height, 0.0f});
        body = root->AddComponent<Rigidbody>();
        body->SetMass(1200.0f);
        GameObject* shell = scene->CreateGameObject("Body", root->transform());
        // Raised by half its height, the 0.6 tall box spans 0 to 0.6 above the root's origin.
        shell->transform()->SetLocalPosition({0.0f, 0.3f, 0.0f});
        shell->AddComponent<BoxCollider>()->SetSize({1.7f, 0.6f, 4.2f});
        shell->AddComponent<MeshFilter>(BoxMesh({1.7f, 0.6f, 4.2f}));
        shell->AddComponent<MeshRenderer>();
        GameObject* com = scene->CreateGameObject("COM", root->transform());
        com->transform()->SetLocalPosition({0.0f, 0.1f, 0.0f});

        control = root->AddComponent<TestControl>();
        car = root->AddComponent<CarController>();
        car->COM = com->transform();
        // Flat curves take engine speed and vehicle speed out of torque and steering, which keeps
        // expected values easy to work out.
        car->Engine.MotorTorqueFromRpmCurve = AnimationCurve::Constant(0.0f, 10.0f, 1.0f);
        car->Gearbox.GearsRatio = {3.5f, 2.0f, 1.4f, 1.0f};
        car->Gearbox.MainRatio = 3.7f;
        car->Gearbox.ReversGearRatio = 3.2f;
        car->Steer.SteerLimitCurve = AnimationCurve::Constant(0.0f, 100.0f, 1.0f);
        car->Steer.SteerChangeSpeedToVelocity = AnimationCurve::Constant(0.0f, 180.0f, 100.0f);
        car->Steer.SteerChangeSpeedFromVelocity = AnimationCurve::Constant(0.0f, 180.0f, 100.0f);
        car->StartEngineInAwake = true;

        // Front pair first, then rear, with the -x side first in each. `wheels` and `car->Wheels`
        // both keep this order, so index 2 is the rear wheel at -x.
        const Vector3 positions[4] = {
            {-0.75f, 0.0f, 1.3f}, {0.75f, 0.0f, 1.3f}, {-0.75f, 0.0f, -1.3f}, {0.75f, 0.0f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            bool front = i < 2;
            GameObject* w = scene->CreateGameObject(front ? "FrontWheel" : "RearWheel", root->transform());
            w->transform()->SetLocalPosition(positions[i]);
            auto* collider = w->AddComponent<WheelCollider>();
            collider->SetRadius(0.32f);
            collider->SetSuspensionDistance(0.2f);
            GameObject* view = scene->CreateGameObject("View", w->transform());
            auto* wheel = w->AddComponent<Wheel>();
            wheel->WheelView = view->transform();
            wheel->SteerPercent = front ? 1.0f : 0.0f;
            wheel->DriveWheel = !front;
            wheel->HandBrakeWheel = !front;
            wheel->MaxBrakeTorque = 3000.0f;
            wheels[i] = wheel;
            car->Wheels.push_back(wheel);
        }
        // Runs when everything is wired, wheels included, so a test can override any value above;
        // the scene becomes active only afterwards.
        if (options.configure) options.configure(*car);
        // Moving the unique_ptr passes on ownership without relocating the scene, so the pointers
        // stored above stay valid.
        engine.ReplaceActiveScene(std::move(scene));
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    // Rounds to the nearest whole frame: 1 second gives 50 frames, 0.055 gives 3, and less than
    // half a frame gives none. Plain truncation could lose a frame when the division lands just
    // under a whole number.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    Engine engine;
    Rigidbody* body = nullptr;
    TestControl* control = nullptr;
    CarController* car = nullptr;
    Wheel* wheels[4] = {};
};

} // namespace crumple::test
