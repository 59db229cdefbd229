// The car's gearbox: the gear-ratio table, motor torque through the current gear, the gear-change timer
// and the automatic shifting.
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <cmath>

namespace crumple {
namespace {
constexpr float kOverSpeedMarginRPM = 400.0f; // engine rpm of slack before a wheel counts as over-speeding
constexpr float kShiftSlipLimit = 0.9f;       // no up-shift while a drive wheel slips more than this
constexpr float kStallMarginRPM = 10.0f;      // first drops to neutral this far below idle
constexpr float kStoppedSpeed = 1.0f;         // m/s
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

float CarController::OverSpeedTorque(float baseTorque, float engineRPM, float ratio, float wheelRPM) {
    if (ratio == 0.0f) return baseTorque;
    float allowed = engineRPM / ratio; // the wheel rpm the engine speed allows in this gear
    float margin = std::fabs(kOverSpeedMarginRPM / ratio);
    if (allowed == 0.0f || allowed * wheelRPM < 0.0f) return baseTorque;
    float q = std::fabs(wheelRPM) / (margin + std::fabs(allowed));
    return q >= 1.0f ? baseTorque * (1.0f - q) : baseTorque;
}

void CarController::CreateGearbox() {
    _AllGearsRatio = BuildAllGearsRatio(Gearbox);
    _DriveWheels.clear();
    for (const Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->DriveWheel) _DriveWheels.push_back(wheel);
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

void CarController::ApplyMotorTorque() {
    bool noDrive =
        Mathf::Approximately(_CurrentAcceleration, 0.0f) || (!Gearbox.HasRGear && _CurrentGear < 0);
    if (noDrive) {
        for (const Ref<Wheel>& wheel : _DriveWheels)
            if (wheel) wheel->SetMotorTorque(0.0f, false);
        return;
    }
    float ratio = CurrentGearRatio();
    float base =
        InChangeGear() ? 0.0f : _CurrentAcceleration * CurrentMotorTorque() * _MaxMotorTorque * ratio;
    for (const Ref<Wheel>& wheel : _DriveWheels)
        if (wheel) wheel->SetMotorTorque(OverSpeedTorque(base, _EngineRPM, ratio, wheel->RPM()), false);
}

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
    int forwardGears = static_cast<int>(_AllGearsRatio.size()) - 2;
    if (!slipping && grounded && _EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 &&
        _CurrentGear < forwardGears) {
        NextGear();
    } else if (_CurrentGear >= 1 && _CurrentGear <= forwardGears &&
               (_CurrentGear > 1 || _EngineRPM + kStallMarginRPM <= Engine.MinRPM)) {
        float lower = _AllGearsRatio[static_cast<size_t>(_CurrentGear)];
        float ratio = _AllGearsRatio[static_cast<size_t>(_CurrentGear + 1)];
        if (DownShiftWanted(_EngineRPM, lower, ratio, Engine.RPMToNextGear, Engine.RPMToPrevGearDiff))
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
