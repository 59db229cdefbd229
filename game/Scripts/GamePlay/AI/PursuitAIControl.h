#pragma once
// A chasing driver without a route. It waits, hand brake on, until it notices its target body: when the
// target comes close, or when it sees the target ahead across open ground. From then on it chases it for
// good, aiming at a point ahead of the target extrapolated from its velocity, picking its speed from how
// sharply it must turn, and recovering from being stuck like the race driver.
#include "engine/physics/Physics.h"
#include "game/Scripts/Balance/AIConfigs/PursuitAIConfig.h"
#include "game/Scripts/GamePlay/AI/BaseAIControl.h"

namespace crumple {

class Rigidbody;

class PursuitAIControl : public BaseAIControl {
    CRUMPLE_COMPONENT(PursuitAIControl)
public:
    // ---- Authored ----
    Ref<Rigidbody> TargetRB;

    crumple::PursuitAIConfig PursuitAIConfig;
    int ObstacleHitMask() const { return PursuitAIConfig.ObstacleHitMask; }
    float HitPointHeight() const { return PursuitAIConfig.HitPointHeight; }
    float VisibilityArea() const { return PursuitAIConfig.VisibilityArea; }
    float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig.VisibilityAreaIgnoreObstacle; }
    float HitDellayTime() const { return PursuitAIConfig.HitDellayTime; }

    Vector3 TargetPoint() const { return _TargetPoint; }
    Vector3 TurnPredictionPoint() const { return _TurnPredictionPoint; }
    bool InPursuit() const { return _InPursuit; }
    float LastHitTime() const { return _LastHitTime; }
    float StartHitPointDistance() const { return _StartHitPointDistance; }
    const RaycastHit& Hit() const { return _Hit; }

    void Start() override;
    void FixedUpdate() override;

    // Metres outside the car's half size where the line-of-sight ray starts.
    static constexpr float HitPointClearance = 0.1f;
    // Closer than this (m) the direction to the target is undefined.
    static constexpr float MinTargetDistance = 1e-5f;

    static void Fields(FieldSet<PursuitAIControl>& f);

private:
    void ChaseStep(float dt);
    void NoticingCheck();

    bool _Started = false;
    Vector3 _TargetPoint;
    Vector3 _TurnPredictionPoint;
    float _VisibilityAreaIgnoreObstacleSqr = 0.0f;
    float _LastHitTime = 0.0f;
    float _StartHitPointDistance = 0.0f;
    RaycastHit _Hit;
    bool _InPursuit = false;
};

} // namespace crumple
