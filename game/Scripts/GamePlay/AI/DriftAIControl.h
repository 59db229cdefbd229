#pragma once
// A route-following driver that takes corners sideways. It aims at the midpoint of its two look-ahead
// points, runs towards its maximum speed on the straights, and when a sharp turn comes while the car is
// not yet sliding it pulls the hand brake instead of braking, which throws the car into a slide. One ray
// along the bisector of heading and travel makes it hold back behind a car ahead.
#include "engine/physics/Physics.h"
#include "game/Scripts/Balance/AIConfigs/DriftAIConfig.h"
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include <limits>

namespace crumple {

class Rigidbody;

class DriftAIControl : public PositioningAIControl {
    CRUMPLE_COMPONENT(DriftAIControl)
public:
    crumple::DriftAIConfig DriftAIConfig;
    float ObstacleHitDistance() const { return DriftAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return DriftAIConfig.HitPointHeight; }
    float HitDellayTime() const { return DriftAIConfig.HitDellayTime; }

    Vector3 TargetPointResult() const { return _TargetPointResult; }
    Rigidbody* AheadRB() const { return _AheadRB.get(); }
    float DistanceToAheadRB() const { return _DistanceToAheadRB; }
    const RaycastHit& MainHit() const { return _MainHit; }
    float StartPointDistance() const { return _StartPointDistance; }

    void Start() override;
    void FixedUpdate() override;

    // ---- The rules as pure functions (shared with tests) ----
    // Target speed behind a car moving at `aheadSpeed` that is `distance` m away.
    static float SpeedBehind(float target, float aheadSpeed, float distance, float obstacleHitDistance);
    struct Pedals {
        float vertical = 0.0f;
        bool handBrake = false;
    };
    // The pedal law with the drift entry: a turn sharper than the look angle while the car still runs
    // straight (velocity angle below EntryVelocityAngle) gets throttle only, and the hand brake when the car
    // is clearly too fast.
    static Pedals DriftPedals(float p, float turnAngle, float lookAngle, float velocityAngle);

    // Degrees of slide below which a sharp turn still counts as a drift entry.
    static constexpr float EntryVelocityAngle = 15.0f;
    // Over-speed (pedal below this) that pulls the hand brake on a drift entry.
    static constexpr float EntryHandBrakePedal = -0.1f;
    // Metres outside the car's half size where the obstacle ray starts.
    static constexpr float StartPointClearance = 0.5f;
    // Slower than this (m/s) the car's travel has no direction.
    static constexpr float MinTravelSpeed = 1e-5f;

    static void Fields(FieldSet<DriftAIControl>& f);

private:
    void DriftStep(float dt);
    void ObstacleCast();

    bool _Started = false;
    Vector3 _TargetPointResult;
    Ref<Rigidbody> _AheadRB;
    float _DistanceToAheadRB = std::numeric_limits<float>::max();
    RaycastHit _MainHit;
    float _LastMainHitTime = 0.0f;
    float _StartPointDistance = 0.0f;
};

} // namespace crumple
