/*
 * Drives a car along its route in fixed steps: the route step comes first, then the pedals and
 * steering, then the obstacle ray when its delay has passed. The ray leaves its result in _AheadRB
 * and _DistanceToAheadRB, so the driving step works with the car found by an earlier cast. Nothing
 * runs until Start has succeeded.
 */
#include "game/Scripts/GamePlay/AI/DriftAIControl.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Balance/AIConfigs/DriftAIConfigAsset.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(DriftAIControl)

void DriftAIControl::Fields(FieldSet<DriftAIControl>& f) {
    f.Base<PositioningAIControl>();
}

void DriftAIControl::Start() {
    if (!RouteStart()) return;
    const auto* drift = AIConfigAsset->As<DriftAIConfigAsset>();
    // A configuration asset of another kind still supplies the shared tuning, while the drift
    // values fall back to their defaults.
    DriftAIConfig = drift ? drift->DriftAIConfig : crumple::DriftAIConfig{};
    _StartPointDistance = (Car() ? Car()->Size() * 0.5f : 0.0f) + StartPointClearance;
    _Started = true;
}

void DriftAIControl::FixedUpdate() {
    if (!_Started || !Car()) return;
    const float dt = Time::fixedDeltaTime();
    // When the route step returns false, the drift controls are not set and no ray is cast in this
    // step.
    if (!RouteStep(dt)) return;
    DriftStep(dt);
    if (Time::time() - _LastMainHitTime >= HitDellayTime()) ObstacleCast();
}

void DriftAIControl::DriftStep(float dt) {
    const float v = Car()->CurrentSpeed();
    AimAhead(v);
    _TargetPointResult = (TargetPoint().Position + TurnPredictionPoint().Position) * 0.5f;

    const float alpha = LocalAngleTo(*transform(), _TargetPointResult);
    const float f = TurnSpeedFactor(alpha, LookAngleSppedFactor());
    // At the look angle f is 0 and the car aims for MinSpeed; straight ahead f is 1, which gives
    // MaxSpeed.
    float s = Mathf::Clamp(MinSpeed() + f * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
    if (_AheadRB)
        s = SpeedBehind(s, _AheadRB->velocity().magnitude(), _DistanceToAheadRB, ObstacleHitDistance());
    // Unclamped here: the drift entry decides how the over-speed is used.
    const float target = std::min(s, SpeedLimit);
    // At 20 m/s with a target of 15 this gives -0.25. Near standstill the division is avoided and
    // the sign of the choice alone decides.
    const float p = v < MinTravelSpeed ? (target > 0.0f ? 1.0f : -1.0f) : target / v - 1.0f;
    const Pedals pedals = DriftPedals(p, alpha, LookAngleSppedFactor(), Car()->VelocityAngle());
    SetHandBrake(pedals.handBrake);
    SetVertical(pedals.vertical);
    SetHorizontal(SteerFor(alpha, Car()->Steer.MaxSteerAngle, SetSteerAngleMultiplayer()));
    StuckCheck(dt, true);
}

void DriftAIControl::ObstacleCast() {
    // Cleared before the cast, so a miss leaves no car ahead and the speed is no longer held back.
    _AheadRB = nullptr;
    _LastMainHitTime = Time::time();
    _DistanceToAheadRB = std::numeric_limits<float>::max();
    const Transform& car = *transform();
    const Rigidbody* rb = Car()->RB();
    const Vector3 velocity = rb ? rb->velocity() : Vector3::zero();
    const float speed = velocity.magnitude();
    // Zero travel at rest avoids a division by zero, and d then simply follows the heading.
    const Vector3 travel = speed > MinTravelSpeed ? velocity / speed : Vector3::zero();
    // The bisector of heading and travel: where a sliding car is really going.
    const Vector3 d = (car.forward() + travel) * 0.5f;
    const Vector3 origin = car.TransformPoint({0.0f, HitPointHeight(), 0.0f}) + d * _StartPointDistance;
    _MainHit = RaycastHit{};
    if (Physics::Raycast(origin, d, _MainHit, ObstacleHitDistance(), AiDetectionMask())) {
        _DistanceToAheadRB = _MainHit.distance;
        _AheadRB = _MainHit.rigidbody;
    }
}

float DriftAIControl::SpeedBehind(float target, float aheadSpeed, float distance, float obstacleHitDistance) {
    // With a target of 30, a car ahead at 10 and 7.5 m of a 15 m reach, the result is 20. A faster
    // car ahead never raises the target, because of the min.
    const float reach = obstacleHitDistance == 0.0f ? 1.0f : distance / obstacleHitDistance;
    return std::min(target, Mathf::Lerp(aheadSpeed, target, Mathf::Clamp01(reach)));
}

DriftAIControl::Pedals DriftAIControl::DriftPedals(float p, float turnAngle, float lookAngle,
                                                   float velocityAngle) {
    Pedals out;
    // With a turn of 40, a look angle of 30, a velocity angle of 5 and p = -0.3, the hand brake is
    // pulled and the pedal is 0. Once the velocity angle reaches 15, the same p becomes ordinary
    // braking at -0.3.
    if (std::fabs(turnAngle) > lookAngle && velocityAngle < EntryVelocityAngle) {
        out.handBrake = p < EntryHandBrakePedal;
        out.vertical = Mathf::Clamp(p, 0.0f, 1.0f);
    } else {
        out.vertical = Mathf::Clamp(p, -1.0f, 1.0f);
    }
    return out;
}

} // namespace crumple
