#pragma once
// The pursuit driver's own tuning: how far it sees and what blocks its view.
#include "engine/scene/FieldSet.h"

namespace crumple {

struct PursuitAIConfig {
    // Layers 0, 8, 10, 11, 12, 13, 15 and 17 block the line of sight.
    static constexpr int DefaultObstacleHitMask = 179457;

    int ObstacleHitMask = DefaultObstacleHitMask;
    float HitPointHeight = 0.5f;                // m added to the line-of-sight ray origin
    float VisibilityArea = 150.0f;              // m, line-of-sight range
    float VisibilityAreaIgnoreObstacle = 30.0f; // m within which the target is noticed without sight
    float HitDellayTime = 5.0f;                 // s between line-of-sight checks

    static void Fields(FieldSet<PursuitAIConfig>& f) {
        f.AddLayerMask("ObstacleHitMask", &PursuitAIConfig::ObstacleHitMask);
        f.Add("HitPointHeight", &PursuitAIConfig::HitPointHeight);
        f.Add("VisibilityArea", &PursuitAIConfig::VisibilityArea);
        f.Add("VisibilityAreaIgnoreObstacle", &PursuitAIConfig::VisibilityAreaIgnoreObstacle);
        f.Add("HitDellayTime", &PursuitAIConfig::HitDellayTime);
    }
};

} // namespace crumple
