// The car's engine: start and stop, engine speed following the wheels, the rev limiter, turbo, boost,
// traction control and the torque factor the gearbox distributes.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"

namespace crumple {
namespace {
constexpr float kStartThrottle = 0.5f;      // accelerator above this starts a stopped engine
constexpr float kTCSMinThrottle = 0.1f;     // traction control acts above this accelerator
constexpr float kFastRateThrottle = 0.1f;   // revving up fast needs more than this accelerator
constexpr float kFreeRevHeadroom = 1000.0f; // rpm above the current speed a free engine aims for
constexpr float kLoadRange = 300.0f;        // rpm gap that means full load
constexpr float kTurboMinThrottle = 0.2f;   // the turbo spools only above this accelerator
constexpr float kClutchSlipSpan = 2000.0f;  // rpm above idle the slipping clutch holds at full throttle
} // namespace

void CarController::CreateEngine() {
    // Without drive wheels there is nothing to share the torque between: the car cannot drive.
    if (_DriveWheels.empty())
        Log::Error("[{0}] CarController without drive wheels", name());
    else
        _MaxMotorTorque = Engine.MaxMotorTorque / static_cast<float>(_DriveWheels.size());
    _BoostAmount = Engine.BoostAmount;
    if (!StartEngineInAwake) return;
    _EngineIsOn = true;
    _EngineRPM = Engine.MinRPM;
}

float CarController::EngineHealth() const {
    if (!EngineDamageableObject) return 1.0f;
    return EngineDamageableObject->HealthPercent();
}

float CarController::CurrentMotorTorque() const {
    float curve = Engine.MotorTorqueFromRpmCurve.Evaluate(_EngineRPM * 0.001f);
    float turbo = 1.0f + _CurrentTurbo * Engine.TurboAdditionalTorque;
    float boost = _InBoost ? 1.0f + Engine.BoostAdditionalPower : 1.0f;
    float traction = Steer.TCS > 0.0f ? _TCSMultiplayer : 1.0f;
    return curve * turbo * boost * traction * SpeedLimitFactor(Engine.SpeedLimit, CurrentSpeed());
}

float CarController::TCSFactor(float tcs, float averageSlip) {
    return Mathf::Clamp01(4.0f - tcs - 2.0f * averageSlip);
}

float CarController::SpeedLimitFactor(float speedLimit, float speed) {
    if (speedLimit <= 0.0f) return 1.0f;
    return Mathf::Clamp01((speed - speedLimit) / (0.5f * speedLimit - speedLimit));
}

void CarController::EngineStep(float dt) {
    if (!_EngineIsOn) {
        EngineOffStep();
        return;
    }
    ReadPedals();
    UpdateTractionControl();
    _CurrentAcceleration *= EngineHealth();
    UpdateCutOff(dt);
    float wheelRPM = DriveWheelsRPM();
    _EngineLoad = 0.0f;
    if (!_InCutOff) UpdateEngineSpeed(wheelRPM, dt);
    CheckCutOff();
    UpdateTurbo(dt);
    UpdateBoost(dt);
}

void CarController::EngineOffStep() {
    if (EngineIsStarting()) return;
    _EngineRPM = 0.0f;
    _CurrentTurbo = 0.0f;
    _CurrentBrake = 0.0f;
    _CurrentAcceleration = 0.0f;
    // Starting ignores BlockControl: a blocked car's engine still comes to life on throttle.
    if (_SampledControls.Acceleration > kStartThrottle) StartEngine();
}

void CarController::ReadPedals() {
    const CarControls& controls = Controls();
    // In automatic reverse the brake/reverse pedal drives and the accelerator brakes.
    bool swap = IsLocalVehicle() && Gearbox.AutomaticGearBox && _CurrentGear < 0;
    _CurrentAcceleration = swap ? controls.BrakeReverse : controls.Acceleration;
    _CurrentBrake = swap ? controls.Acceleration : controls.BrakeReverse;
}

void CarController::UpdateTractionControl() {
    _TCSMultiplayer = 1.0f;
    if (Steer.TCS <= 0.0f || _CurrentAcceleration <= kTCSMinThrottle || _DriveWheels.empty()) return;
    float slip = 0.0f;
    for (const Ref<Wheel>& wheel : _DriveWheels)
        if (wheel) slip += wheel->ForwardSlipNormalized();
    _TCSMultiplayer = TCSFactor(Steer.TCS, slip / static_cast<float>(_DriveWheels.size()));
}

void CarController::UpdateCutOff(float dt) {
    if (!_InCutOff) return;
    if (_CutOffTimer > 0.0f) {
        _CutOffTimer -= dt;
        float t = Mathf::Clamp01(Engine.RPMEngineToRPMWheelsFast * dt);
        _EngineRPM = Mathf::Lerp(_EngineRPM, Engine.TargetCutOffRPM, t);
        return;
    }
    _EngineRPM = Engine.TargetCutOffRPM;
    _InCutOff = false;
}

float CarController::DriveWheelsRPM() const {
    float sum = 0.0f;
    int count = 0;
    for (const Ref<Wheel>& wheel : _DriveWheels) {
        if (!wheel || !wheel->enabled()) continue;
        sum += wheel->RPM();
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : Engine.MinRPM;
}

// With the clutch closed the engine turns as the drive wheels imply through the gear, or as the road
// speed does while they lock under braking; the clutch slips at low speed (pulling away) and while the
// wheels turn against the gear, and the engine then holds a launch speed set by the throttle. Declutched
// (neutral, mid-change) it revs freely with the throttle.
void CarController::UpdateEngineSpeed(float wheelRPM, float dt) {
    float ratio = CurrentGearRatio();
    bool coupled = ratio != 0.0f && !InChangeGear();
    float target;
    if (!Gearbox.HasRGear && _CurrentGear == -1)
        target = 0.0f;
    else if (InHandBrake())
        target = std::fabs(wheelRPM) * std::fabs(ratio);
    else if (coupled)
        target = std::max({ImpliedEngineRPM(wheelRPM, ratio), RoadImpliedRPM(),
                           Engine.MinRPM + kClutchSlipSpan * _CurrentAcceleration});
    else
        target = (_EngineRPM + kFreeRevHeadroom) * _CurrentAcceleration;
    _TargetRPM = Mathf::Clamp(target, Engine.MinRPM, Engine.MaxRPM);

    bool revvingUp = std::fabs(_CurrentAcceleration) > kFastRateThrottle && _TargetRPM > _EngineRPM;
    float rate = revvingUp ? Engine.RPMEngineToRPMWheelsFast : Engine.RPMEngineToRPMWheelsSlow;
    _EngineLoad =
        Mathf::Clamp(_TargetRPM - _EngineRPM, -kLoadRange, kLoadRange) / kLoadRange * _CurrentAcceleration;
    // A closed clutch ties the engine to the wheels: the rev counter shows what they imply, at once.
    _EngineRPM = coupled ? _TargetRPM : Mathf::Lerp(_EngineRPM, _TargetRPM, Mathf::Clamp01(rate * dt));
}

void CarController::CheckCutOff() {
    if (_EngineRPM < Engine.CutOffRPM) return;
    PlayBackfireWithProbability();
    _InCutOff = true;
    _CutOffTimer = Engine.CutOffTime;
}

void CarController::UpdateTurbo(float dt) {
    if (!Engine.EnableTurbo) return;
    float f = Engine.CutOffRPM > 0.0f ? Mathf::Clamp01(_EngineRPM / Engine.CutOffRPM) : 0.0f;
    float target = (InChangeGear() || _CurrentAcceleration < kTurboMinThrottle) ? 0.0f : f;
    float rate = target > _CurrentTurbo ? f * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
    _CurrentTurbo = Mathf::Lerp(_CurrentTurbo, target, Mathf::Clamp01(rate * dt));
}

void CarController::UpdateBoost(float dt) {
    _InBoost = Engine.EnableBoost && Controls().Boost && _BoostAmount > 0.0f;
    if (_InBoost) _BoostAmount = std::max(0.0f, _BoostAmount - dt);
}

bool CarController::EngineIsStarting() const {
    crumple::Engine* engine = crumple::Engine::TryCurrent();
    return _StartEngineRoutine && engine && engine->IsRoutineRunning(_StartEngineRoutine);
}

void CarController::StartEngine() {
    if (EngineIsStarting()) return;
    _StartEngineRoutine = StartRoutine(StartEngineRoutine());
}

void CarController::StopEngine() {
    _EngineIsOn = false;
    _EngineRPM = 0.0f;
    OnStopEngineAction.Invoke();
}

Routine CarController::StartEngineRoutine() {
    OnStartEngineAction.Invoke(StartEngineDellay);
    float timer = 0.0f;
    _EngineRPM = 0.0f;
    while (timer < StartEngineDellay) {
        co_await WaitForNextFrame();
        timer += Time::deltaTime();
        float t = StartEngineDellay > 0.0f ? Mathf::Clamp01(timer / StartEngineDellay) : 0.0f;
        _EngineRPM = Engine.MinRPM * std::min(1.0f, t * t);
    }
    _EngineRPM = Engine.MinRPM;
    // A damaged engine may fail to start; the next throttle press tries again.
    _EngineIsOn = EngineDamageableObject ? EngineDamageableObject->HealthPercent() >= Random::Value() : true;
    _StartEngineRoutine = {};
}

void CarController::PlayBackfireWithProbability() {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PlayBackfireWithProbability(float probability) {
    if (probability >= Random::Value()) BackFireAction.Invoke();
}

} // namespace crumple
