/*
 * Holds a car still until it notices its target, then chases that target without a route. The
 * physics step either backs up or runs the chase step, and looks for the target only while the
 * pursuit has not begun. Because the look comes after the chase step, a target noticed now is
 * first driven at in the next step.
 */
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Balance/AIConfigs/PursuitAIConfigAsset.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PursuitAIControl)

void PursuitAIControl::Fields(FieldSet<PursuitAIControl>& f) {
    f.Base<BaseAIControl>();
    f.Add("TargetRB", &PursuitAIControl::TargetRB);
}

void PursuitAIControl::Start() {
    BaseStart();
    // Without its tuning the driver must not chase anything.
    if (!AIConfigAsset || !Car()) {
        SetEnabled(false);
        return;
    }
    const auto* pursuit = AIConfigAsset->As<PursuitAIConfigAsset>();
    PursuitAIConfig = pursuit ? pursuit->PursuitAIConfig : crumple::PursuitAIConfig{};
    // Squared once here so the proximity test can compare squared lengths without a root.
    _VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
    _StartHitPointDistance = Car()->Size() * 0.5f + HitPointClearance;
    _Started = true;
}

void PursuitAIControl::FixedUpdate() {
    if (!_Started || !Car()) return;
    const float dt = Time::fixedDeltaTime();
    if (Reverse()) {
        BackUpStep(dt);
        return;
    }
    ChaseStep(dt);
    if (!_InPursuit) NoticingCheck();
}

void PursuitAIControl::ChaseStep(float dt) {
    // Losing the target body stops the car but leaves the pursuit flag set, so a newly assigned
    // target is chased without being noticed first.
    if (!_InPursuit || !TargetRB) {
        SetHandBrake(true);
        ReleaseControls();
        return;
    }
    SetHandBrake(false);
    const Vector3 p = TargetRB->position();
    const Vector3 u = TargetRB->velocity();
    // The look-ahead values act as lead times (s) along the target's velocity.
    _TargetPoint = p + u * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
    // With values 0.5 and 0.3 a target moving at 20 m/s is led by 16 m, and a standing one is
    // aimed at directly.
    _TurnPredictionPoint = p + u * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

    const Transform& car = *transform();
    const float turnAngle = LocalAngleTo(car, _TurnPredictionPoint);
    const float f = TurnSpeedFactor(turnAngle, LookAngleSppedFactor());
    float s = Mathf::Clamp(MinSpeed() + f * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
    // A negative local z puts the aim point behind the car, which then turns round at minimum
    // speed.
    if (car.InverseTransformPoint(_TargetPoint).z < 0.0f) s = MinSpeed();
    SetVertical(PedalTowards(s, Car()->CurrentSpeed()));
    const float steerAngle = LocalAngleTo(car, _TargetPoint);
    SetHorizontal(SteerFor(steerAngle, Car()->Steer.MaxSteerAngle, SetSteerAngleMultiplayer()));
    StuckCheck(dt, false);
}

void PursuitAIControl::NoticingCheck() {
    if (!TargetRB) return;
    const Vector3 car = transform()->position();
    const Vector3 toTarget = TargetRB->position() - car;
    // Within this radius neither facing, obstacles nor the ray delay matter.
    if (toTarget.sqrMagnitude() <= _VisibilityAreaIgnoreObstacleSqr) {
        _InPursuit = true;
        return;
    }
    if (Time::time() - _LastHitTime < HitDellayTime()) return;
    _LastHitTime = Time::time();
    const float distance = toTarget.magnitude();
    const Vector3 d = distance > MinTargetDistance ? toTarget / distance : Vector3::zero();
    const Vector3 origin = car + d * _StartHitPointDistance + Vector3(0.0f, HitPointHeight(), 0.0f);
    _Hit = RaycastHit{};
    const bool hit = Physics::Raycast(origin, d, _Hit, VisibilityArea(), ObstacleHitMask());
    const bool inFront = Vector3::Dot(d, transform()->forward()) > 0.0f;
    // The ray has to hit the target's own body, so another body in between keeps the car waiting.
    // The dot product limits sight to less than 90 degrees either side of the heading.
    _InPursuit = inFront && hit && _Hit.rigidbody.get() == TargetRB.get();
}

} // namespace crumple
