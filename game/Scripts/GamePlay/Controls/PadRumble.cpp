#include "game/Scripts/GamePlay/Controls/PadRumble.h"
#include "engine/core/Mathf.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// How long each kind of jolt lasts, at full strength; weaker ones are shorter.
constexpr float kImpactSeconds = 0.35f;
constexpr float kLandingSeconds = 0.3f;
constexpr float kKerbSeconds = 0.08f;
constexpr float kMinSeconds = 0.06f;
} // namespace

CRUMPLE_REGISTER_COMPONENT(PadRumble)

void PadRumble::Fields(FieldSet<PadRumble>& f) {
    f.Base<InitializePlayer>();
    f.Add("ImpactForFullRumble", &PadRumble::ImpactForFullRumble);
    f.Add("MinImpact", &PadRumble::MinImpact);
    f.Add("LandingForFullRumble", &PadRumble::LandingForFullRumble);
    f.Add("MinLanding", &PadRumble::MinLanding);
    f.Add("MinAirTime", &PadRumble::MinAirTime);
    f.Add("KerbForFullRumble", &PadRumble::KerbForFullRumble);
    f.Add("MinKerb", &PadRumble::MinKerb);
}

bool PadRumble::Enabled() {
    return KeyValueStore::Shared().GetInt(kEnabledKey, 1) != 0;
}

void PadRumble::SetEnabled(bool on) {
    KeyValueStore::Shared().SetInt(kEnabledKey, on ? 1 : 0);
}

float PadRumble::Strength(float value, float min, float full) {
    if (std::isnan(value) || value < min) return 0.0f;
    if (full <= min) return 1.0f;
    return Mathf::Clamp01((value - min) / (full - min));
}

bool PadRumble::Initialize(VehicleController* vehicle) {
    if (VehicleController* previous = Vehicle()) previous->CollisionAction.RemoveOwner(this);
    bool bound = InitializePlayer::Initialize(vehicle);
    if (!bound || !Vehicle()) return bound;
    Vehicle()->CollisionAction.Add(this, &PadRumble::OnCollision);
    AirTime = 0.0f;
    SinkSpeed = 0.0f;
    return bound;
}

void PadRumble::Uninitialize() {
    if (VehicleController* vehicle = Vehicle()) vehicle->CollisionAction.RemoveOwner(this);
    InitializePlayer::Uninitialize();
}

void PadRumble::OnDestroy() {
    if (VehicleController* vehicle = Vehicle()) vehicle->CollisionAction.RemoveOwner(this);
}

// The hit as the driver feels it: the car's change of speed from the contact's impulse.
void PadRumble::OnCollision(VehicleController* vehicle, const Collision& collision) {
    Rigidbody* body = vehicle ? vehicle->RB() : nullptr;
    if (!body || body->mass() <= 0.0f) return;
    float strength = Strength(collision.impulse.magnitude() / body->mass(), MinImpact, ImpactForFullRumble);
    if (strength > 0.0f) Rumble(strength, 0.6f * strength, kImpactSeconds * strength);
}

void PadRumble::FixedUpdate() {
    if (!Vehicle()) return;
    float dt = Time::fixedDeltaTime();
    Landing(dt);
    Kerbs(dt);
}

void PadRumble::Landing(float dt) {
    VehicleController* vehicle = Vehicle();
    Rigidbody* body = vehicle->RB();
    if (!vehicle->VehicleIsGrounded()) {
        AirTime += dt;
        if (body) SinkSpeed = std::max(0.0f, -body->velocity().y);
        return;
    }
    bool landed = AirTime >= MinAirTime;
    AirTime = 0.0f;
    if (!landed) return;
    float strength = Strength(SinkSpeed, MinLanding, LandingForFullRumble);
    if (strength > 0.0f) Rumble(strength, 0.4f * strength, kLandingSeconds * strength);
}

// A kerb strikes a wheel: its suspension closes much faster than the road's texture makes it.
void PadRumble::Kerbs(float dt) {
    CarController* car = Car();
    if (!car || dt <= 0.0f) return;
    float fastest = 0.0f;
    for (const Ref<Wheel>& wheel : car->Wheels) {
        if (!wheel || !wheel->IsGrounded() || !wheel->WheelCollider()) continue;
        float closing = wheel->SuspensionPosDiff() * wheel->WheelCollider()->suspensionDistance() / dt;
        fastest = std::max(fastest, closing);
    }
    float strength = Strength(fastest, MinKerb, KerbForFullRumble);
    if (strength > 0.0f) Rumble(0.2f * strength, strength, kKerbSeconds);
}

// A new jolt replaces the running one only when it is at least as strong, so a crash is not cut short by
// the kerb it ends on.
void PadRumble::Rumble(float low, float high, float seconds) {
    if (!Enabled()) return;
    Engine* engine = Engine::TryCurrent();
    InputSystem* input = engine ? engine->GetSystem<InputSystem>() : nullptr;
    if (!input) return;
    double now = Time::unscaledTime(); // real time: a rumble runs on while the game is paused
    float strength = std::max(low, high);
    if (now < RumbleUntil && strength < RumbleStrength) return;
    seconds = std::max(seconds, kMinSeconds);
    RumbleUntil = now + seconds;
    RumbleStrength = strength;
    input->Rumble(low, high, seconds);
}

} // namespace crumple
