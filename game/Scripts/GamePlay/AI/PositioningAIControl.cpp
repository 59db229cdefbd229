/*
 * Keeps a car's place on a route as one distance and gives route drivers the shared parts of their
 * physics step. RouteStart has to succeed first: it settles the route and configuration, then puts
 * the progress at the sample nearest to the car. From then on UpdateProgress pushes the distance
 * forward until the progress point is no longer behind the car. AimAhead measures its two points
 * from that same distance, so it belongs after RouteStep in a driver's step.
 */
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PositioningAIControl)

void PositioningAIControl::Fields(FieldSet<PositioningAIControl>& f) {
    f.Base<BaseAIControl>();
    f.Add("AIPath", &PositioningAIControl::AIPath);
}

bool PositioningAIControl::Finished() const {
    const crumple::AIPath* path = AIPath.get();
    return path && !path->LoopedPath && _ProgressDistance >= path->Length();
}

int PositioningAIControl::Laps() const {
    const crumple::AIPath* path = AIPath.get();
    if (!path || !path->LoopedPath || path->Length() <= 0.0f) return 0;
    // The distance keeps growing past the route length instead of wrapping, so whole laps come
    // from a plain division: started at 30 on a 100 m route, a progress of 250 gives floor(2.2) =
    // 2.
    return static_cast<int>(std::floor((_ProgressDistance - _StartProgressDistance) / path->Length()));
}

void PositioningAIControl::Start() {
    RouteStart();
}

bool PositioningAIControl::RouteStart() {
    if (!AIPath) AIPath = crumple::AIPath::FirstPath();
    if (!AIPath) {
        Log::Error("AIPath not found");
        SetEnabled(false);
        return false;
    }
    // A route of fewer than two waypoints has no curve to follow (and must not be queried).
    if (AIPath->PointsCount() < 2) {
        Log::Error("[{0}] AIPath {1} has fewer than two waypoints", name(), AIPath->name());
        SetEnabled(false);
        return false;
    }
    // A configuration set on the driver wins; the route's own is only the fallback.
    if (!AIConfigAsset) AIConfigAsset = AIPath->AIConfigAsset;
    if (!AIConfigAsset) {
        Log::Error("AIConfig not found");
        SetEnabled(false);
        return false;
    }
    BaseStart();
    BaseAIConfig = AIConfigAsset->AIConfig;
    FindProgressOnRoute();
    // Recorded after the search, so Laps counts from where the car stands and not from the route's
    // zero.
    _StartProgressDistance = _ProgressDistance;
    return true;
}

float PositioningAIControl::NearestSampleDistance(crumple::AIPath& path, Vector3 position) {
    float best = 0.0f;
    float bestSqr = Mathf::Infinity;
    const float length = std::isfinite(path.Length()) ? std::max(path.Length(), 0.0f) : 0.0f;
    // Bounded by a count: a route far longer than any level is searched more coarsely, never for ever.
    const float step = std::max(SampleStep, length / static_cast<float>(MaxSamples));
    // Rounded up so that the samples reach the end of the route: 10.2 m gives 21 steps with the
    // last sample at 10.5. A zero length still leaves one sample, at distance 0.
    const int count = std::min(MaxSamples, static_cast<int>(std::ceil(length / step)));
    for (int k = 0; k <= count; ++k) {
        const float d = static_cast<float>(k) * step;
        const float sqr = (path.GetRoutePoint(d).Position - position).sqrMagnitude();
        if (sqr < bestSqr) {
            bestSqr = sqr;
            best = d;
        }
    }
    return best;
}

void PositioningAIControl::FindProgressOnRoute() {
    if (!AIPath) return;
    _ProgressDistance = NearestSampleDistance(*AIPath, transform()->position());
    _ProgressPoint = AIPath->GetRoutePoint(_ProgressDistance);
}

void PositioningAIControl::AdvanceProgressTo(float distance) {
    if (!AIPath || distance <= _ProgressDistance) return;
    _ProgressDistance = distance;
    _ProgressPoint = AIPath->GetRoutePoint(_ProgressDistance);
}

void PositioningAIControl::FixedUpdate() {
    if (AIPath) UpdateProgress(Time::fixedDeltaTime());
}

bool PositioningAIControl::RouteStep(float dt) {
    // A finished open route, or a route destroyed under the driver: stand still.
    if (Finished() || !AIPath) {
        SetHandBrake(true);
        ReleaseControls();
        return false;
    }
    SetHandBrake(false);
    UpdateProgress(dt);
    // While backing up, BackUpStep replaces the driver's own step, so a false result does not
    // always mean that the route has ended.
    if (!Reverse()) return true;
    BackUpStep(dt);
    return false;
}

void PositioningAIControl::AimAhead(float speed) {
    _TargetPoint =
        AIPath->GetRoutePoint(_ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * speed);
    _TurnPredictionPoint = AIPath->GetRoutePoint(_ProgressDistance + OffsetTurnPrediction() +
                                                 SpeedFactorToTurnPrediction() * speed);
}

void PositioningAIControl::UpdateProgress(float dt) {
    const Vector3 car = transform()->position();
    const float speed = Car() ? Car()->CurrentSpeed() : 0.0f;
    // The end of an open route has no direction, which ends the loop there.
    while (Vector3::Dot(_ProgressPoint.Position - car, _ProgressPoint.Direction) < 0.0f) {
        // The lower bound keeps the loop moving even for a stopped car. With steps of 0.02 s, 10
        // m/s covers only 0.2 m, so 0.5 is added; 50 m/s adds 1 m.
        _ProgressDistance += std::max(speed * dt, MinProgressStep);
        _ProgressPoint = AIPath->GetRoutePoint(_ProgressDistance);
    }
    SpeedLimit = _ProgressPoint.SpeedLimit;
}

} // namespace crumple
