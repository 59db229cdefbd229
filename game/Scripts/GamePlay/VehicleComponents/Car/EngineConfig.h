#pragma once
// Authored engine description of a car; the constructor values are the fallbacks.
#include "engine/core/AnimationCurve.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

struct EngineConfig {
    float MaxMotorTorque = 150.0f;          // N·m for the whole engine, shared by the drive wheels
    AnimationCurve MotorTorqueFromRpmCurve; // torque factor by engine speed in thousands of rpm
    float MaxRPM = 7000.0f;
    float MinRPM = 700.0f;                  // idle
    float RPMEngineToRPMWheelsFast = 15.0f; // per second, revving up under throttle and during a cut
    float RPMEngineToRPMWheelsSlow = 4.0f;  // per second, otherwise
    float SpeedLimit = 0.0f;                // m/s; torque fades from half of it to it; 0 = none
    float CutOffRPM = 6800.0f;
    float TargetCutOffRPM = 6400.0f;
    float CutOffTime = 0.1f;
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3.0f;
    float TurboDecreaseSpeed = 10.0f;
    float TurboAdditionalTorque = 0.2f;
    bool EnableBoost = false;
    float BoostAmount = 2.0f;          // seconds of boost given at creation
    float BoostAdditionalPower = 1.0f; // 1 doubles the torque while boosting
    float ProbabilityBackfire = 0.2f;
    float RPMToNextGear = 6500.0f;
    float RPMToPrevGearDiff = 500.0f;
    static void Fields(FieldSet<EngineConfig>& f) {
        f.Add("MaxMotorTorque", &EngineConfig::MaxMotorTorque, {0, 1e5}); // N·m
        f.Add("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve);
        f.Add("MaxRPM", &EngineConfig::MaxRPM, {100, 30000});
        f.Add("MinRPM", &EngineConfig::MinRPM, {0, 30000});
        f.Add("RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast);
        f.Add("RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow);
        f.Add("SpeedLimit", &EngineConfig::SpeedLimit, {0, 1000}); // m/s
        f.Add("CutOffRPM", &EngineConfig::CutOffRPM, {0, 30000});
        f.Add("TargetCutOffRPM", &EngineConfig::TargetCutOffRPM);
        f.Add("CutOffTime", &EngineConfig::CutOffTime);
        f.Add("EnableTurbo", &EngineConfig::EnableTurbo);
        f.Add("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed);
        f.Add("TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed);
        f.Add("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque, {0, 100});
        f.Add("EnableBoost", &EngineConfig::EnableBoost);
        f.Add("BoostAmount", &EngineConfig::BoostAmount);
        f.Add("BoostAdditionalPower", &EngineConfig::BoostAdditionalPower, {0, 100});
        f.Add("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire);
        f.Add("RPMToNextGear", &EngineConfig::RPMToNextGear);
        f.Add("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
    }
};

} // namespace crumple
