#pragma once
// The drift driver's own tuning: its single obstacle ray.
#include "engine/scene/FieldSet.h"

namespace crumple {

struct DriftAIConfig {
    float ObstacleHitDistance = 15.0f; // m, ray length and the distance over which a car ahead is ignored
    float HitPointHeight = 0.5f;       // m, car-local height of the ray origin
    float HitDellayTime = 0.5f;        // s between obstacle casts

    static void Fields(FieldSet<DriftAIConfig>& f) {
        f.Add("ObstacleHitDistance", &DriftAIConfig::ObstacleHitDistance);
        f.Add("HitPointHeight", &DriftAIConfig::HitPointHeight);
        f.Add("HitDellayTime", &DriftAIConfig::HitDellayTime);
    }
};

} // namespace crumple
