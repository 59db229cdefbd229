// The car's gearbox: the gear-ratio table, motor torque through the current gear, the gear-change timer
// and the automatic shifting.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <cmath>

namespace crumple {
namespace {
constexpr float kShiftSlipLimit = 0.9f;  // no up-shift while a drive wheel slips more than this
constexpr float kStallMarginRPM = 10.0f; // first drops to neutral this far below idle
constexpr float kStoppedSpeed = 1.0f;    // m/s
// Flywheel, crank and clutch of a car engine (kg·m²). Seen by the wheels through the gear it weighs
// ratio² times as much, which is what keeps a driven wheel from flaring up the instant torque arrives.
constexpr float kEngineInertia = 0.15f;
// Drag of a closed-throttle engine at its rev limit, as a share of its peak torque (pumping and friction).
constexpr float kEngineBrakeShare = 0.2f;
constexpr float kRadPerSecondToRpm = 60.0f / (2.0f * Mathf::PI);
constexpr float kTCSMinThrottle = 0.1f; // traction control acts above this accelerator
constexpr float kTCSMinRimSpeed = 0.5f; // m/s of rim speed traction control always allows (pulling away)
} // namespace

std::vector<float> CarController::BuildAllGearsRatio(const GearboxConfig& gearbox) {
    std::vector<float> ratios;
    ratios.reserve(gearbox.GearsRatio.size() + 2);
    ratios.push_back(-gearbox.ReversGearRatio * gearbox.MainRatio);
    ratios.push_back(0.0f);
    for (float ratio : gearbox.GearsRatio)
        ratios.push_back(ratio * gearbox.MainRatio);
    return ratios;
}

bool CarController::DownShiftWanted(float engineRPM, float lowerRatio, float ratio, float rpmToNextGear,
                                    float rpmToPrevGearDiff) {
    return rpmToNextGear > engineRPM * lowerRatio / ratio + rpmToPrevGearDiff;
}

float CarController::ImpliedEngineRPM(float wheelRPM, float ratio) {
    return wheelRPM * ratio;
}

float CarController::EngineBrakeTorque(float engineRPM, float maxRPM, float maxMotorTorque) {
    if (maxRPM <= 0.0f) return 0.0f;
    return kEngineBrakeShare * maxMotorTorque * Mathf::Clamp01(engineRPM / maxRPM);
}

void CarController::CreateGearbox() {
    _AllGearsRatio = BuildAllGearsRatio(Gearbox);
    _DriveWheels.clear();
    for (const Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->DriveWheel) _DriveWheels.push_back(wheel);
}

float CarController::ImpliedRPM() const {
    return ImpliedEngineRPM(DriveWheelsRPM(), CurrentGearRatio());
}

float CarController::RoadImpliedRPM() const {
    Rigidbody* rb = RB();
    float radius = _DriveWheels.empty() || !_DriveWheels.front() ? 0.0f : _DriveWheels.front()->Radius();
    if (!rb || radius <= 0.0f) return 0.0f;
    float forward = Vector3::Dot(rb->velocity(), transform()->forward());
    return ImpliedEngineRPM(forward / radius * kRadPerSecondToRpm, CurrentGearRatio());
}

float CarController::DriveSpeedLimitRPM(const Wheel& wheel, float ratio) const {
    float limit = Engine.CutOffRPM / std::fabs(ratio);
    Rigidbody* rb = RB();
    if (Steer.TCS > 0.0f && rb && wheel.Radius() > 0.0f && _CurrentAcceleration > kTCSMinThrottle) {
        // Slip ratio (rim − road) / rim at which the traction-control factor would start to cut.
        float normalised = Mathf::Clamp((3.0f - Steer.TCS) * 0.5f, 0.5f, 1.5f);
        float slip =
            Mathf::Clamp(normalised * wheel.WheelCollider()->forwardFriction().extremumSlip, 0.0f, 0.9f);
        float road =
            std::max(0.0f, Vector3::Dot(rb->velocity(), transform()->forward()) * Mathf::Sign(ratio));
        float rim = std::max(road / (1.0f - slip), kTCSMinRimSpeed);
        limit = std::min(limit, rim / wheel.Radius() * kRadPerSecondToRpm);
    }
    return limit * Mathf::Sign(ratio);
}

float CarController::CurrentGearRatio() const {
    int index = CurrentGearIndex();
    if (index < 0 || index >= static_cast<int>(_AllGearsRatio.size())) return 0.0f;
    return _AllGearsRatio[static_cast<size_t>(index)];
}

void CarController::SetCurrentGear(int gear) {
    if (gear == _CurrentGear) return;
    _CurrentGear = gear;
    OnChangeGearAction.Invoke(gear);
}

void CarController::NextGear() {
    if (InChangeGear() || _CurrentGear >= static_cast<int>(_AllGearsRatio.size()) - 2) return;
    SetCurrentGear(_CurrentGear + 1);
    _ChangeGearTimer = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    if (InChangeGear() || _CurrentGear < 0) return;
    SetCurrentGear(_CurrentGear - 1);
    _ChangeGearTimer = Gearbox.ChangeDownGearTime;
}

void CarController::GearboxStep(float dt) {
    ApplyMotorTorque();
    if (_ChangeGearTimer > 0.0f) _ChangeGearTimer -= dt;
    if (_ChangeGearTimer > 0.0f || !Gearbox.AutomaticGearBox || !IsLocalVehicle()) return;
    AutomaticShift();
}

// The clutch is closed in any gear but during a change. Closed, the wheels carry the engine's inertia and
// its torque drives them towards the rev limit through the gear and never past it; with the throttle shut
// the engine drags them down towards idle, and at idle the clutch lets them roll on.
void CarController::ApplyMotorTorque() {
    float ratio = CurrentGearRatio();
    bool coupled = ratio != 0.0f && !InChangeGear() && (Gearbox.HasRGear || _CurrentGear >= 0);
    float driven = static_cast<float>(std::max<size_t>(_DriveWheels.size(), 1));
    float inertia = kEngineInertia * ratio * ratio / driven;
    bool throttle = coupled && !Mathf::Approximately(_CurrentAcceleration, 0.0f);
    float torque = 0.0f, limit = 0.0f;
    if (throttle) {
        torque = _CurrentAcceleration * CurrentMotorTorque() * _MaxMotorTorque * ratio;
    } else if (coupled && RoadImpliedRPM() > Engine.MinRPM) {
        torque = -EngineBrakeTorque(_EngineRPM, Engine.MaxRPM, _MaxMotorTorque) * ratio;
        limit = Engine.MinRPM / ratio;
    }
    for (const Ref<Wheel>& wheel : _DriveWheels) {
        if (!wheel) continue;
        wheel->SetMotorTorque(torque, false);
        wheel->SetDriveCoupling(torque != 0.0f, throttle ? DriveSpeedLimitRPM(*wheel, ratio) : limit,
                                inertia);
    }
}

// Shifts by the engine speed the wheels imply, not the engine's own: a slipping clutch or a car rolling
// against its gear never climbs the gears, and no down-shift lands above the rev limit.
void CarController::AutomaticShift() {
    bool slipping = false;
    bool grounded = false;
    float rpmSum = 0.0f;
    for (const Ref<Wheel>& wheel : _DriveWheels) {
        if (!wheel) continue;
        slipping = slipping || wheel->ForwardSlipNormalized() > kShiftSlipLimit;
        grounded = grounded || wheel->IsGrounded();
        rpmSum += wheel->RPM();
    }
    // Up by the drive wheels (a spinning wheel blocks it anyway); down by the faster of the drive wheels and
    // the road, so a braked or locking wheel never lets a gear in that the rolling wheels would over-rev.
    float implied = ImpliedRPM();
    float rolling = std::max(implied, RoadImpliedRPM());
    int forwardGears = static_cast<int>(_AllGearsRatio.size()) - 2;
    if (!slipping && grounded && implied > Engine.RPMToNextGear && _CurrentGear >= 0 &&
        _CurrentGear < forwardGears) {
        NextGear();
    } else if (_CurrentGear >= 1 && _CurrentGear <= forwardGears &&
               (_CurrentGear > 1 || _EngineRPM + kStallMarginRPM <= Engine.MinRPM)) {
        float lower = _AllGearsRatio[static_cast<size_t>(_CurrentGear)];
        float ratio = _AllGearsRatio[static_cast<size_t>(_CurrentGear + 1)];
        if (DownShiftWanted(rolling, lower, ratio, Engine.RPMToNextGear, Engine.RPMToPrevGearDiff))
            PrevGear();
    }

    if (_CurrentGear == 0) {
        if (_CurrentBrake > 0.0f) {
            SetCurrentGear(-1);
            return;
        }
        if (_CurrentAcceleration > 0.0f) {
            SetCurrentGear(1);
            return;
        }
    }
    bool reverseRolledForward = _CurrentGear < 0 && rpmSum >= 0.0f;
    if ((reverseRolledForward || CurrentSpeed() < kStoppedSpeed) &&
        Mathf::Approximately(_CurrentAcceleration, 0.0f))
        SetCurrentGear(0);
}

} // namespace crumple
