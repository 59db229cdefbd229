#pragma once
// The proving-ground scene loaded headless with the real physics, its first car, and a control source the
// scenario drives step by step (a closed loop where the test needs one).
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace crumple::test {

// Control values set by the scenario before each step. Added after the scene loaded, it takes the car back
// in Start from the player's input the scene bound first.
class ScenarioControl : public DirectCarControl {
    CRUMPLE_COMPONENT(ScenarioControl)
public:
    void Start() override {
        if (auto* car = GetComponent<CarController>()) car->SetCarControl(this);
    }
};

// Named places of the proving ground (they match assets/scenes/proving_ground.json).
struct ProvingGroundLayout {
    static constexpr float StraightLength = 1500.0f; // along +Z from the origin
    static constexpr float SkidpadRadius = 50.0f;
    static constexpr Vector3 SkidpadCentre{-150.0f, 0.0f, 300.0f};
    static constexpr Vector3 SlopeCentre{150.0f, 6.01f, 340.0f}; // mid-slope point on the ramp's centre line
    static constexpr float SlopeGrade = 0.15f;                   // rising along +Z
};

class ProvingGround {
public:
    static constexpr float kFrame = 0.02f;

    // `addSystems` plugs in more subsystems (rendering, audio) before the scene loads.
    explicit ProvingGround(const std::function<void(Engine&)>& addSystems = {})
        : assets_(CRUMPLE_SOURCE_DIR "/assets") {
        engine_.AddSystem(std::make_unique<PhysicsWorld>());
        if (addSystems) addSystems(engine_);
        bool opened = SceneManager::Get().OpenNow("proving_ground");
        EXPECT_TRUE(opened) << "assets/scenes/proving_ground.json";
        car = Autopilot::PlayerCar();
        if (!car || !car->RB()) {
            ADD_FAILURE() << "the proving ground has no car with a rigid body";
            car = nullptr;
            return;
        }
        control = car->gameObject()->AddComponent<ScenarioControl>();
        car->SetCarControl(control);
    }

    bool ok() const { return car != nullptr; }
    Rigidbody* body() const { return car->RB(); }
    Vector3 position() const { return car->transform()->position(); }
    float heading() const { return car->transform()->eulerAngles().y; }
    float forwardSpeed() const { return Vector3::Dot(body()->velocity(), car->transform()->forward()); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_.Step(kFrame);
    }
    // Steps until `done` says so or `seconds` pass; calls `each` before every step. Returns the time taken.
    float Run(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
        int steps = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < steps; ++i) {
            if (done && done()) return i * kFrame;
            if (each) each();
            Step();
        }
        return seconds;
    }

    // Teleports the car, at rest, to `position` facing `headingDeg`, and lets it settle on its wheels.
    void Place(Vector3 position, float headingDeg, float settleSeconds = 1.0f) {
        car->ResetVehicle();
        body()->SetPosition(position);
        body()->SetRotation(Quaternion::Euler(0.0f, headingDeg, 0.0f));
        body()->SetVelocity(Vector3::zero());
        body()->SetAngularVelocity(Vector3::zero());
        control->Release();
        Step(static_cast<int>(settleSeconds / kFrame));
    }

    // Full throttle until the car reaches `speed` (m/s); false when it does not within `seconds`.
    bool AccelerateTo(float speed, float seconds = 30.0f) {
        control->Release();
        control->values.Acceleration = 1.0f;
        Run(seconds, [&] { return car->CurrentSpeed() >= speed; });
        return car->CurrentSpeed() >= speed;
    }

    // Moves the player into the parked car `name` (as N does) and drives that one from now on.
    bool Drive(const std::string& name) {
        GameController* game = GameController::Instance();
        if (!game) return false;
        Step(); // the controller binds the player's first car when it starts
        for (size_t i = 0; i < game->AllCars.size() && game->PlayerCar1->gameObject()->name != name; ++i)
            game->SetNextCar();
        if (!game->PlayerCar1 || game->PlayerCar1->gameObject()->name != name) return false;
        // The car left behind is parked off the start, out of the scenarios' way.
        if (car && car != game->PlayerCar1.get()) {
            car->RB()->SetPosition({40.0f, 0.5f, 10.0f});
            car->RB()->SetVelocity(Vector3::zero());
        }
        car = game->PlayerCar1.get();
        control = car->gameObject()->AddComponent<ScenarioControl>();
        car->SetCarControl(control);
        return true;
    }

    // Follows the skidpad circle (counter-clockwise seen from above) with a pure-pursuit steering loop while
    // the target speed rises slowly; returns the highest lateral acceleration (m/s²) held for a second on
    // the line, and whether the car slid off it in the end.
    float SkidpadLateral(bool& slid) {
        const Vector3 c = ProvingGroundLayout::SkidpadCentre;
        const float r = ProvingGroundLayout::SkidpadRadius;
        // Start on the circle's east point heading north (+Z): the centre is on the car's left.
        Place({c.x + r, 0.5f, c.z}, 0.0f);
        float targetSpeed = 14.0f;
        std::deque<float> window;
        float best = 0.0f, elapsed = 0.0f;
        slid = false;
        Run(
            70.0f, [&] { return slid; },
            [&] {
                Vector3 p = position();
                Vector3 radial = Vector3(p.x - c.x, 0.0f, p.z - c.z);
                float radius = radial.magnitude();
                // Aim at a point 12 m ahead along the circle.
                float angle = std::atan2(radial.z, radial.x) + 12.0f / r;
                Vector3 aim = c + Vector3(std::cos(angle) * r, 0.0f, std::sin(angle) * r);
                Vector3 local = car->transform()->InverseTransformPoint(aim);
                float bearing = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
                control->values.Horizontal = Mathf::Clamp(bearing / 12.0f, -1.0f, 1.0f);
                float v = car->CurrentSpeed();
                control->values.Acceleration = Mathf::Clamp(0.3f * (targetSpeed - v) + 0.15f, 0.0f, 1.0f);
                targetSpeed += 0.2f * kFrame;
                elapsed += kFrame;
                float lateral = v * v / std::max(radius, 1.0f);
                bool onLine = std::fabs(radius - r) < 2.5f && std::fabs(car->VelocityAngle()) < 12.0f;
                if (elapsed > 5.0f && !onLine) slid = true;
                window.push_back(onLine ? lateral : 0.0f);
                if (window.size() > 50) window.pop_front();
                if (window.size() == 50) {
                    float mean = 0.0f;
                    for (float a : window)
                        mean += a;
                    best = std::max(best, mean / 50.0f);
                }
            });
        return best;
    }

    CarController* car = nullptr;
    ScenarioControl* control = nullptr;

private:
    Engine engine_;
    AssetDatabase assets_;
};

// Signed difference of two headings in degrees, -180..180.
inline float HeadingDelta(float from, float to) {
    return Mathf::DeltaAngle(from, to);
}

} // namespace crumple::test
