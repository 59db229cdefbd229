#pragma once
// A driver that follows an AI route: it finds where on the route its car starts and every physics step
// moves a progress distance along the route so that the progress point stays just ahead of the car. The
// race and drift drivers steer towards points a speed-dependent distance beyond it. The player's input
// never takes over a car driven by one of these.
#include "game/Scripts/GamePlay/AI/AIPath/RoutePoint.h"
#include "game/Scripts/GamePlay/AI/BaseAIControl.h"

namespace crumple {

class AIPath;

class PositioningAIControl : public BaseAIControl {
    CRUMPLE_COMPONENT(PositioningAIControl)
public:
    // ---- Authored ----
    Ref<crumple::AIPath> AIPath; // AIPath::FirstPath() when empty

    // ---- Run-time ----
    float SpeedLimit = 0.0f; // m/s at the progress point
    float ProgressDistance() const { return _ProgressDistance; }
    const RoutePoint& ProgressPoint() const { return _ProgressPoint; }
    // The route points the race and drift drivers aim at, ahead of the progress (set by AimAhead).
    const RoutePoint& TargetPoint() const { return _TargetPoint; }
    const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
    // Only an open route can be finished: once the progress reaches its end.
    bool Finished() const;
    // Where the progress started, and the whole route lengths driven since (0 on an open route).
    float StartProgressDistance() const { return _StartProgressDistance; }
    int Laps() const;
    // The route in use (the authored one or the default route), or none before the start.
    crumple::AIPath* Path() const { return AIPath.get(); }

    void Start() override;
    void FixedUpdate() override;

    // First distance of the route's 0.5 m samples nearest to `position`.
    static float NearestSampleDistance(crumple::AIPath& path, Vector3 position);
    // Moves the progress to the sample nearest to the car.
    void FindProgressOnRoute();
    // Moves the progress forward to `distance` (a car put back on the route further on); never back.
    void AdvanceProgressTo(float distance);

    // Spacing (m) of the samples searched for the start position, and the smallest progress step.
    static constexpr float SampleStep = 0.5f;
    static constexpr int MaxSamples = 200000; // a 100 km route at SampleStep
    static constexpr float MinProgressStep = 0.5f;

    static void Fields(FieldSet<PositioningAIControl>& f);

protected:
    // Route and configuration found; false when the driver disabled itself.
    bool RouteStart();
    // Advances the progress point past the car, then reads the speed limit there.
    void UpdateProgress(float dt);
    // The common opening of a route driver's physics step: at the end of an open route it holds the hand
    // brake with zero pedals, otherwise it releases the hand brake, advances the progress and runs the
    // back-up step while backing up. True when the driver's own driving step should follow.
    bool RouteStep(float dt);
    // Sets the target and turn-prediction points: each its configured offset beyond the progress, plus a
    // distance that grows with the car's speed `speed` (m/s), so a faster car looks further ahead.
    void AimAhead(float speed);

private:
    float _ProgressDistance = 0.0f;
    float _StartProgressDistance = 0.0f;
    RoutePoint _ProgressPoint;
    RoutePoint _TargetPoint;
    RoutePoint _TurnPredictionPoint;
};

} // namespace crumple
