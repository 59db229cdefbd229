#pragma once
// Authored steering, brake-assist and stability description of a car; the constructor values are the
// fallbacks, and the curves must be authored (an empty curve reads 0).
#include "engine/core/AnimationCurve.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

struct SteerConfig {
    float MaxSteerAngle = 25.0f; // degrees, full lock
    bool EnableSteerLimit = true;
    AnimationCurve SteerLimitCurve;              // lock factor 0..1 by speed (m/s)
    AnimationCurve SteerChangeSpeedToVelocity;   // deg/s by gap to the velocity angle, steering towards it
    AnimationCurve SteerChangeSpeedFromVelocity; // deg/s by gap, steering away from it while sliding
    float MaxVelocityAngleForHelp = 120.0f;      // degrees
    float MinSpeedForHelp = 1.5f;                // m/s
    float HelpDriftIntensity = 0.8f;
    AnimationCurve HandBrakeAngularHelpCurve; // yaw help by yaw rate, hand brake and standstill burnout
    AnimationCurve DriftResistanceCurve;      // yaw help by yaw rate while steering into a slide
    float MaxSpeedForMaxAngularHelp = 20.0f;  // m/s
    float DriftLimitAngle = 0.0f;             // degrees; 0 = off
    float ABS = 0.0f;                         // 0 = off
    float TCS = 0.0f;                         // 0 = off
    static void Fields(FieldSet<SteerConfig>& f) {
        f.Add("MaxSteerAngle", &SteerConfig::MaxSteerAngle);
        f.Add("EnableSteerLimit", &SteerConfig::EnableSteerLimit);
        f.Add("SteerLimitCurve", &SteerConfig::SteerLimitCurve);
        f.Add("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity);
        f.Add("SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity);
        f.Add("MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp);
        f.Add("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp);
        f.Add("HelpDriftIntensity", &SteerConfig::HelpDriftIntensity);
        f.Add("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve);
        f.Add("DriftResistanceCurve", &SteerConfig::DriftResistanceCurve);
        f.Add("MaxSpeedForMaxAngularHelp", &SteerConfig::MaxSpeedForMaxAngularHelp);
        f.Add("DriftLimitAngle", &SteerConfig::DriftLimitAngle);
        f.Add("ABS", &SteerConfig::ABS);
        f.Add("TCS", &SteerConfig::TCS);
    }
};

} // namespace crumple
