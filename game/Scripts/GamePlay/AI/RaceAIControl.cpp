/*
 * Turns route progress and ray hits into pedal and steering values. Start prepares the
 * configuration and the ray origins, and until it succeeds FixedUpdate does nothing. In each step
 * RouteStep decides whether normal driving follows; ForwardStep then sets speed and steering, and
 * the rays are refreshed last, each group on its own timer. The stored hits, _AheadRB and the
 * distance to it link the two halves: the casts write them, while the speed and sideways rules
 * read them.
 */
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfigAsset.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RaceAIControl)

void RaceAIControl::Fields(FieldSet<RaceAIControl>& f) {
    f.Base<PositioningAIControl>();
}

void RaceAIControl::Start() {
    if (!RouteStart()) return;
    const auto* race = AIConfigAsset->As<RaceAIConfigAsset>();
    // An asset of another type is accepted too: the driver then runs on the default race values.
    RaceAIConfig = race ? race->RaceAIConfig : crumple::RaceAIConfig{};
    ComputeRayOrigins();
    _Started = true;
}

// Origins are in the car's own space, with x to the right and z forward. The corner rays start at
// the front and the side rays at the rear, both widened by their offsets; the centre ray starts 1
// m beyond the half length. They are computed once, so a later change of the configuration does
// not move them.
void RaceAIControl::ComputeRayOrigins() {
    const crumple::Bounds bounds = Car() ? Car()->Bounds() : crumple::Bounds{};
    const Vector3 c = bounds.center;
    const Vector3 e = bounds.extents;
    const float h = HitPointHeight();
    _MainHitPoints[LeftCorner] = {-(e.x + OffsetForMainHitPoints()), h, e.z};
    _MainHitPoints[RightCorner] = {e.x + OffsetForMainHitPoints(), h, e.z};
    _MainHitPoints[Centre] = {c.x, h, e.z + 1.0f};
    _AdditionalHitPoints[LeftSide] = {-(e.x + OffsetForAdditionalHitPoints()), h, -e.z};
    _AdditionalHitPoints[RightSide] = {e.x + OffsetForAdditionalHitPoints(), h, -e.z};
}

void RaceAIControl::FixedUpdate() {
    if (!_Started || !Car()) return;
    const float dt = Time::fixedDeltaTime();
    if (!RouteStep(dt)) return;
    // Drives on hits from earlier steps, because the casts come afterwards and only when their
    // delay has passed. A step that RouteStep ends casts nothing, so the old hits stay.
    ForwardStep(dt);
    const float now = Time::time();
    if (now - _LastMainHitsTime >= MainHitDellayTime()) CastMainRays();
    if (now - _LastAdditionalHitsTime >= AdditionalHitDellayTime()) CastAdditionalRays();
}

// ---- driving ---------------------------------------------------------------------------------------

void RaceAIControl::ForwardStep(float dt) {
    const float v = Car()->CurrentSpeed();
    AimAhead(v);

    const Transform& car = *transform();
    const float turnAngle = LocalAngleTo(car, TurnPredictionPoint().Position);
    float s = TargetSpeed(turnAngle, LookAngleSppedFactor(), MinSpeed(), MaxSpeed(), SpeedLimit);
    if (_AheadRB)
        s = SpeedBehind(s, _AheadRB->velocity().magnitude(), _DistanceToAheadCollider, Aggressiveness(),
                        ObstacleHitDistance());
    // TargetSpeed never goes below the minimum speed, even where the route's limit is lower, so
    // the limit is applied again here: with a minimum of 8 and a limit of 5, the car aims for 5.
    SetVertical(PedalTowards(std::min(SpeedLimit, s), v));

    UpdateHorizontalOffset(dt);
    const float steerAngle = LocalAngleTo(car, TargetPoint().Position + _HorizontalOffset);
    SetHorizontal(SteerFor(steerAngle, Car()->Steer.MaxSteerAngle, SetSteerAngleMultiplayer()));
    StuckCheck(dt, false);
}

void RaceAIControl::UpdateHorizontalOffset(float dt) {
    const float zoneLeft = TargetPoint().OvertakeZoneLeft;
    const float zoneRight = TargetPoint().OvertakeZoneRight;
    const RayView view = View();
    // The coin is drawn only when it decides something, so the random sequence stays the drivers' own.
    const bool coin =
        view.leftCorner && view.rightCorner && OffsetToTargetPoint() == 0.0f && Random::Value() < 0.5f;
    const float target =
        SidewaysTarget(view, _CurrentHorizontalOffset, zoneLeft, zoneRight, OffsetToTargetPoint(), coin);
    const float rate =
        OffsetRate(static_cast<bool>(_AheadRB), _DistanceToAheadCollider, ObstacleHitDistance());
    _CurrentHorizontalOffset =
        Mathf::MoveTowards(_CurrentHorizontalOffset, target, rate * dt * ChangeHorizontalOffsetSpeed());
    // The zones belong to the target point and can narrow as it moves on. An offset of 3 with a
    // right zone that is now 2 is cut to 2 at once, not at the gradual rate above.
    _CurrentHorizontalOffset = Mathf::Clamp(_CurrentHorizontalOffset, -zoneLeft, zoneRight);
    // With left-handed axes, direction × up points to the left of the route: a positive offset is right.
    _HorizontalOffset =
        Vector3::Cross(TargetPoint().Direction.normalized(), transform()->up()) * (-_CurrentHorizontalOffset);
}

RaceAIControl::RayView RaceAIControl::View() const {
    RayView view;
    view.leftCorner = _MainHitsFound[LeftCorner];
    view.rightCorner = _MainHitsFound[RightCorner];
    view.centre = _MainHitsFound[Centre];
    view.leftCornerDistance = _MainHits[LeftCorner].distance;
    view.rightCornerDistance = _MainHits[RightCorner].distance;
    view.leftSide = _AdditionalHitsFound[LeftSide];
    view.rightSide = _AdditionalHitsFound[RightSide];
    return view;
}

// ---- sensors ---------------------------------------------------------------------------------------

void RaceAIControl::CastMainRays() {
    _AheadRB = nullptr;
    _LastMainHitsTime = Time::time();
    _DistanceToAheadCollider = std::numeric_limits<float>::max();
    const Transform& car = *transform();
    for (int k = 0; k < 3; ++k) {
        const Vector3 p = _MainHitPoints[k];
        const Vector3 origin = car.TransformPoint(p);
        // The minus sign turns the corner rays towards the car's middle line when the factor is
        // positive: an origin 1 m to the right, a factor of 2 and a distance of 20 give the
        // direction (-2, 0, 20) before normalizing.
        const Vector3 local{-p.x * OffsetForMainHitDirections(), 0.0f, ObstacleHitDistance()};
        const Vector3 direction = car.TransformDirection(local.normalized());
        const float length = k == Centre ? ObstacleHitDistance() * 0.5f : ObstacleHitDistance();
        RaycastHit& hit = _MainHits[k];
        hit = RaycastHit{};
        _MainHitsFound[k] = Physics::Raycast(origin, direction, hit, length, AiDetectionMask());
        // Body and distance come from the same, nearest hit. If that collider has no rigidbody,
        // _AheadRB is empty even when another ray met a car farther away.
        if (_MainHitsFound[k] && hit.distance < _DistanceToAheadCollider) {
            _DistanceToAheadCollider = hit.distance;
            _AheadRB = hit.rigidbody;
        }
    }
}

void RaceAIControl::CastAdditionalRays() {
    _LastAdditionalHitsTime = Time::time();
    const Transform& car = *transform();
    // These rays start at the rear, so the car's full length is added to let them reach as far
    // past the nose as the configured distance.
    const float length = ObstacleHitDistance() + (Car() ? Car()->Bounds().extents.z * 2.0f : 0.0f);
    for (int k = 0; k < 2; ++k) {
        RaycastHit& hit = _AdditionalHits[k];
        hit = RaycastHit{};
        _AdditionalHitsFound[k] = Physics::Raycast(car.TransformPoint(_AdditionalHitPoints[k]), car.forward(),
                                                   hit, length, AiDetectionMask());
    }
}

// ---- rules -----------------------------------------------------------------------------------------

float RaceAIControl::TargetSpeed(float turnAngle, float lookAngle, float minSpeed, float maxSpeed,
                                 float speedLimit) {
    const float f = TurnSpeedFactor(turnAngle, lookAngle);
    // A factor of 1 gives the speed limit and 0 the minimum: with a minimum of 5, a limit of 25
    // and a factor of 0.5 the result is 15, unless the maximum is lower.
    return Mathf::Clamp(minSpeed + f * (speedLimit - minSpeed), minSpeed, maxSpeed);
}

// Blends twice, first by aggressiveness and then by distance. With a target of 30, a car ahead at
// 20 and aggressiveness 0.5, the first blend gives 25; at 12 m with a hit distance of 20 the reach
// is 0.5, giving 27.5. The final minimum keeps a faster car ahead from raising the target.
float RaceAIControl::SpeedBehind(float target, float aheadSpeed, float distance, float aggressiveness,
                                 float obstacleHitDistance) {
    const float a = Mathf::Lerp(aheadSpeed, target, Mathf::Clamp01(aggressiveness));
    const float reach =
        obstacleHitDistance == 0.0f ? 1.0f : (distance - FollowDistance) / obstacleHitDistance;
    const float b = Mathf::Lerp(a, target, Mathf::Clamp01(reach));
    return std::min(target, b);
}

float RaceAIControl::SidewaysTarget(const RayView& view, float currentOffset, float zoneLeft, float zoneRight,
                                    float offsetToTargetPoint, bool coin) {
    if (view.leftCorner && view.rightCorner) {
        // Pass on the side of the farther hit.
        if (offsetToTargetPoint != 0.0f)
            return view.leftCornerDistance < view.rightCornerDistance ? zoneRight : -zoneLeft;
        return coin ? zoneRight : -zoneLeft;
    }
    if (view.leftCorner) return zoneRight;
    if (view.rightCorner) return -zoneLeft;
    // Keep passing on the side already taken.
    if (view.centre) return currentOffset > 0.0f ? zoneRight : -zoneLeft;
    // Nothing ahead: back to the line once the side being returned across is clear.
    if ((currentOffset > 0.0f && !view.leftSide) || (currentOffset < 0.0f && !view.rightSide)) return 0.0f;
    return currentOffset;
}

float RaceAIControl::OffsetRate(bool aheadBody, float distanceToAhead, float obstacleHitDistance) {
    if (!aheadBody || obstacleHitDistance == 0.0f) return IdleOffsetRate;
    // At 5 m with a hit distance of 20 the factor is 0.75, and it falls to 0 at full range.
    return 1.0f - distanceToAhead / obstacleHitDistance;
}

} // namespace crumple
