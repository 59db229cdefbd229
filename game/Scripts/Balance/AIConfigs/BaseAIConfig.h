#pragma once
// Tuning shared by every AI driver. Speeds in m/s (the unit of the car's CurrentSpeed), distances in m,
// speed factors in s (extra metres per m/s), angles in degrees, times in s.
#include "engine/scene/FieldSet.h"

namespace crumple {

struct BaseAIConfig {
    float MaxSpeed = 80.0f;
    float MinSpeed = 6.0f;
    float SetSteerAngleMultiplayer = 2.0f; // gain from the angle to the target point to the steering value
    float OffsetToTargetPoint = 5.0f;
    float SpeedFactorToTargetPoint = 0.5f;
    float OffsetTurnPrediction = 11.0f;
    float SpeedFactorToTurnPrediction = 0.6f;
    float LookAngleSppedFactor = 30.0f;      // turn-prediction angle at which the target speed is MinSpeed
    float ReverseWaitTime = 2.0f;            // stuck this long before backing up
    float ReverseTime = 2.0f;                // backing up this long
    float BetweenReverseTimeForReset = 6.0f; // stuck again this soon after backing up: reset instead

    static void Fields(FieldSet<BaseAIConfig>& f) {
        f.Add("MaxSpeed", &BaseAIConfig::MaxSpeed);
        f.Add("MinSpeed", &BaseAIConfig::MinSpeed);
        f.Add("SetSteerAngleMultiplayer", &BaseAIConfig::SetSteerAngleMultiplayer);
        f.Add("OffsetToTargetPoint", &BaseAIConfig::OffsetToTargetPoint);
        f.Add("SpeedFactorToTargetPoint", &BaseAIConfig::SpeedFactorToTargetPoint);
        f.Add("OffsetTurnPrediction", &BaseAIConfig::OffsetTurnPrediction);
        f.Add("SpeedFactorToTurnPrediction", &BaseAIConfig::SpeedFactorToTurnPrediction);
        f.Add("LookAngleSppedFactor", &BaseAIConfig::LookAngleSppedFactor);
        f.Add("ReverseWaitTime", &BaseAIConfig::ReverseWaitTime);
        f.Add("ReverseTime", &BaseAIConfig::ReverseTime);
        f.Add("BetweenReverseTimeForReset", &BaseAIConfig::BetweenReverseTimeForReset);
    }
};

} // namespace crumple
