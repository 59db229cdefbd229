#pragma once
// Common base of the AI drivers: a control source for the car on the same object, installed before the
// first frame. It takes its tuning from a configuration asset, looks for other cars on the AI detection
// layer, boosts inside AI trigger volumes, and owns the stuck recovery every driver shares: stalled with a
// pedal pressed, it first backs up with mirrored steering, and when it stalls again soon after, it resets
// the car upright where it stands.
#include "engine/scene/Behaviour.h"
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"
#include <memory>

namespace crumple {

class AITrigger;
class CarController;
class Transform;
struct Vector3;
template <typename T> class FieldSet;

class BaseAIControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(BaseAIControl)
public:
    BaseAIControl() = default;
    BaseAIControl(const BaseAIControl& other) = default;

    // ---- Authored ----
    std::shared_ptr<const BaseAIConfigAsset> AIConfigAsset;

    // ---- Configuration in use ----
    crumple::BaseAIConfig BaseAIConfig;
    float MaxSpeed() const { return BaseAIConfig.MaxSpeed; }
    float MinSpeed() const { return BaseAIConfig.MinSpeed; }
    float ReverseWaitTime() const { return BaseAIConfig.ReverseWaitTime; }
    float ReverseTime() const { return BaseAIConfig.ReverseTime; }
    float BetweenReverseTimeForReset() const { return BaseAIConfig.BetweenReverseTimeForReset; }
    float OffsetToTargetPoint() const { return BaseAIConfig.OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return BaseAIConfig.SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return BaseAIConfig.OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return BaseAIConfig.SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return BaseAIConfig.LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return BaseAIConfig.SetSteerAngleMultiplayer; }

    // ---- Control values (ICarControl; the single values read through its getters) ----
    CarControls Controls() const override { return _Controls; }
    void SetAcceleration(float v) { _Controls.Acceleration = v; }
    void SetBrakeReverse(float v) { _Controls.BrakeReverse = v; }
    void SetHorizontal(float v) { _Controls.Horizontal = v; }
    void SetPitch(float v) { _Controls.Pitch = v; }
    void SetHandBrake(bool v) { _Controls.HandBrake = v; }
    void SetBoost(bool v) { _Controls.Boost = v; }
    // The total pedal (always >= 0); writing a signed value sets throttle (+) or brake (-).
    float Vertical() const { return _Controls.Acceleration + _Controls.BrakeReverse; }
    void SetVertical(float v);
    // Pedals and steering to zero (the hand brake and boost are left alone).
    void ReleaseControls();

    CarController* Car() const { return _Car.get(); }
    int AiDetectionMask() const { return _AiDetectionMask; }
    AITrigger* ActiveTrigger() const { return _ActiveTrigger.get(); }
    void SetActiveTrigger(AITrigger* trigger);

    // ---- Stuck recovery ----
    bool Reverse() const { return _Reverse; }
    float ReverseTimer() const { return _ReverseTimer; }
    float LastReverseTime() const { return _LastReverseTime; }
    // Below this speed (m/s) with this much pedal (sum) the car counts as stuck.
    static constexpr float StuckSpeed = 1.0f;
    static constexpr float StuckPedal = 0.1f;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // ---- The rules as pure functions (shared by the drivers and by tests) ----
    // Signed angle (degrees, about the car's up axis) from the car's forward axis to `point`, with the
    // height in the car's frame removed.
    static float LocalAngleTo(const Transform& car, Vector3 point);
    // 1 straight ahead, 0 at the look angle, rising again beyond it up to 1 at twice the angle.
    static float TurnSpeedFactor(float angle, float lookAngle);
    // Pedal that brings speed v towards the target speed: target / v - 1, clamped to -1..1. A car at rest
    // gets full throttle towards any positive target and full brake towards zero.
    static float PedalTowards(float target, float v);
    // Steering value for a target angle.
    static float SteerFor(float angle, float maxSteerAngle, float gain);

    static void Fields(FieldSet<BaseAIControl>& f);

protected:
    // Stuck check of every driver, after the driving step set the controls. `fullReverse` backs up at full
    // reverse (the drift driver); otherwise the pedal sum becomes reverse throttle.
    void StuckCheck(float dt, bool fullReverse);
    // Holds the back-up controls for ReverseTime, then ends the back-up.
    void BackUpStep(float dt);
    // Installs the driver and reads the base configuration (the base start of every driver).
    void BaseStart();

private:
    CarControls _Controls;
    Ref<CarController> _Car;
    int _AiDetectionMask = 0;
    Ref<AITrigger> _ActiveTrigger;
    bool _Reverse = false;
    float _ReverseTimer = 0.0f;
    float _LastReverseTime = 0.0f;
};

} // namespace crumple
