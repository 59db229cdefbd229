#pragma once
// The race driver's own tuning: how it treats cars ahead and where its obstacle rays go.
#include "engine/scene/FieldSet.h"

namespace crumple {

struct RaceAIConfig {
    float Aggressiveness = 0.5f;               // 0 keeps the speed of the car ahead, 1 ignores it
    float ObstacleHitDistance = 15.0f;         // m, the forward corner rays; the centre ray is half as long
    float HitPointHeight = 0.5f;               // m, car-local height of every ray origin
    float ChangeHorizontalOffsetSpeed = 3.0f;  // m/s of sideways offset at full rate
    float OffsetForMainHitPoints = 0.7f;       // m outside the body where the corner rays start
    float OffsetForMainHitDirections = 0.8f;   // inward lean of the corner rays
    float OffsetForAdditionalHitPoints = 1.2f; // m outside the body where the side rays start
    float MainHitDellayTime = 0.4f;            // s between casts of the forward rays
    float AdditionalHitDellayTime = 0.6f;      // s between casts of the side rays

    static void Fields(FieldSet<RaceAIConfig>& f) {
        f.Add("Aggressiveness", &RaceAIConfig::Aggressiveness);
        f.Add("ObstacleHitDistance", &RaceAIConfig::ObstacleHitDistance);
        f.Add("HitPointHeight", &RaceAIConfig::HitPointHeight);
        f.Add("ChangeHorizontalOffsetSpeed", &RaceAIConfig::ChangeHorizontalOffsetSpeed);
        f.Add("OffsetForMainHitPoints", &RaceAIConfig::OffsetForMainHitPoints);
        f.Add("OffsetForMainHitDirections", &RaceAIConfig::OffsetForMainHitDirections);
        f.Add("OffsetForAdditionalHitPoints", &RaceAIConfig::OffsetForAdditionalHitPoints);
        f.Add("MainHitDellayTime", &RaceAIConfig::MainHitDellayTime);
        f.Add("AdditionalHitDellayTime", &RaceAIConfig::AdditionalHitDellayTime);
    }
};

} // namespace crumple
