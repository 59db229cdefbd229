#pragma once
// A 1 500 kg four-wheel test chassis on wheel colliders, shared by the wheel tests and the benchmarks.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <array>

namespace crumple::test {

struct WheelChassis {
    static constexpr float kMass = 1500.0f;
    static constexpr float kRadius = 0.35f;
    static constexpr float kTravel = 0.3f;
    // Wheel mounts (object-local): front left, front right, rear left, rear right.
    static constexpr std::array<Vector3, 4> kMounts = {Vector3(-0.8f, 0, 1.4f), Vector3(0.8f, 0, 1.4f),
                                                       Vector3(-0.8f, 0, -1.4f), Vector3(0.8f, 0, -1.4f)};
    // Height of the chassis origin above flat ground with the suspension at its rest point.
    static constexpr float kRideHeight = kRadius + kTravel * 0.5f;

    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};

    // Placed with its wheels at rest height above `ground` (a point on the ground under the chassis).
    static WheelChassis Build(Scene& scene, Vector3 ground, Quaternion rotation = Quaternion::identity()) {
        WheelChassis c;
        c.root = scene.CreateGameObject("Chassis");
        c.root->transform()->SetPositionAndRotation(ground + rotation * Vector3(0, kRideHeight, 0), rotation);
        GameObject* shell = scene.CreateGameObject("Shell", c.root->transform());
        shell->transform()->SetLocalPosition(Vector3(0, 0.45f, 0));
        shell->AddComponent<BoxCollider>()->SetSize(Vector3(1.8f, 0.5f, 4.2f));
        for (size_t i = 0; i < 4; ++i) {
            GameObject* w = scene.CreateGameObject("Wheel", c.root->transform());
            w->transform()->SetLocalPosition(kMounts[i]);
            WheelCollider* wc = w->AddComponent<WheelCollider>();
            wc->SetRadius(kRadius);
            wc->SetSuspensionDistance(kTravel);
            c.wheels[i] = wc;
        }
        c.body = c.root->AddComponent<Rigidbody>();
        c.body->SetMass(kMass);
        c.body->SetCenterOfMass(Vector3(0, 0.1f, 0));
        return c;
    }

    // Suspension travel of a wheel from its pose: 0 fully extended, 1 fully compressed.
    float Travel(size_t i) const {
        Vector3 p;
        Quaternion q;
        wheels[i]->GetWorldPose(p, q);
        Transform* t = wheels[i]->transform();
        float local = t->InverseTransformPoint(p).y;
        float c = wheels[i]->center().y, d = wheels[i]->suspensionDistance();
        return (local - (c - d)) / d;
    }
    void SetMotor(float torque, bool front, bool rear) {
        for (size_t i = 0; i < 4; ++i)
            wheels[i]->SetMotorTorque((i < 2 ? front : rear) ? torque : 0.0f);
    }
    void SetBrake(float torque) {
        for (WheelCollider* w : wheels)
            w->SetBrakeTorque(torque);
    }
};

} // namespace crumple::test
