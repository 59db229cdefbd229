#pragma once
// One road wheel. Wraps the wheel collider on its own object: passes on the car's torque, brake and steer
// requests (ramping the brake up), measures smoothed slip, suspension travel and tyre temperature, takes
// its grip from the surface under it, pushes against its anti-roll partner, and moves the visual wheel
// every visible frame. As a damageable part it bends its visual when hit and drops off the car when
// destroyed; restoring puts it back.
#include "engine/core/Quaternion.h"
#include "engine/physics/WheelCollider.h"
#include "game/Scripts/GamePlay/Damage/MoveableDO.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundConfig.h"
#include <map>
#include <vector>

namespace crumple {

class MeshCollider;
class VehicleController;
template <typename T> class FieldSet;

class Wheel : public MoveableDO {
    CRUMPLE_COMPONENT(Wheel)
public:
    Wheel() = default;
    Wheel(const Wheel& other) = default;

    // Authored.
    // Multiplier of the car's steer angle; (about) 0 means not a steering wheel, negative steers opposite.
    float SteerPercent = 0.0f;
    bool DriveWheel = false;
    // N·m at full brake, and the hand-brake torque.
    float MaxBrakeTorque = 0.0f;
    bool HandBrakeWheel = false;
    // The visual wheel model: moved, steered, cambered and spun every visible frame.
    Ref<Transform> WheelView;
    // Follows position, steer and camber but does not spin (hub, caliper). Optional.
    Ref<Transform> WheelHub;
    // Degrees of bend of the visual's parts per InitHealth worth of damage.
    float MaxVisualDamageAngle = 5.0f;
    // Anti-roll stiffness towards AntiRollWheel; 0 disables the force.
    float AntiRollBar = 0.0f;
    Ref<Wheel> AntiRollWheel;
    // Degrees of visual camber over the suspension travel.
    float MaxSuspensionWheelAngle = 0.0f;
    // Solid axle: camber follows the travel difference to AntiRollWheel.
    bool DependentSuspension = false;

    // Commands from the vehicle.
    void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
    // How the drivetrain holds a drive wheel this step: the wheel speed (rpm) its torque drives towards and
    // never past, and the inertia it adds while coupled (0 and no limit when declutched).
    void SetDriveCoupling(bool coupled, float speedLimitRPM, float inertia);
    void SetSteerAngle(float steerAngle);
    void SetHandBrake(bool handBrake);
    // `brakeTorque` is a 0..1 fraction of MaxBrakeTorque.
    void SetBrakeTorque(float brakeTorque);

    // Queries.
    float RPM() const;
    float Radius() const;
    bool IsGrounded() const;
    bool IsSteeringWheel() const;
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    float CurrentMaxSlip() const;
    WheelHit GetHit() const { return Hit; }
    GroundConfigPtr DefaultGroundConfig() const;
    GroundConfigPtr CurrentGroundConfig() const { return _CurrentGroundConfig; }
    // A different record is stored and, when it is not none, gives its stiffness; the same one is ignored.
    void SetCurrentGroundConfig(GroundConfigPtr config);
    // The wheel collider on the wheel's object (read-only use: radius, rpm ...).
    crumple::WheelCollider* WheelCollider() const;

    float CurrentForwardSlip() const { return _CurrentForwardSlip; }
    float CurrentSidewaysSlip() const { return _CurrentSidewaysSlip; }
    float ForwardSlipNormalized() const { return _ForwardSlipNormalized; }
    float SidewaysSlipNormalized() const { return _SidewaysSlipNormalized; }
    float SlipNormalized() const { return _SlipNormalized; }
    // 0 fully extended (or airborne) .. 1 fully compressed.
    float SuspensionPos() const { return _SuspensionPos; }
    float PrevSuspensionPos() const { return _PrevSuspensionPos; }
    float SuspensionPosDiff() const { return _SuspensionPosDiff; }
    // 0..1: rises while the tyre slides, falls otherwise.
    float WheelTemperature() const { return _WheelTemperature; }
    Vector3 HitPoint() const { return _HitPoint; }
    // When true the effects draw no tyre trail for this wheel.
    bool StopEmitFX = false;
    Vector3 LocalPositionOnAwake() const { return _LocalPositionOnAwake; }
    const std::vector<Ref<Transform>>& ViewChilds() const { return _ViewChilds; }
    Ref<Transform> InitialParent() const { return _InitialParent; }
    Vector3 Position() const { return _Position; }
    Quaternion Rotation() const { return _Rotation; }
    Vector3 LocalPosition() const { return _LocalPosition; }
    VehicleController* Vehicle() const;
    float CurrentRotateAngle() const { return _CurrentRotateAngle; }
    float GroundStiffness() const { return _GroundStiffness; }
    float BrakeSpeed() const { return _BrakeSpeed; }
    // The requested brake torque (N·m); the collider's applied torque approaches it.
    float CurrentBrakeTorque() const { return _CurrentBrakeTorque; }

    // Lifecycle and damage hooks.
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void SetDamage(float damage) override;
    void DoDeath() override;
    void RestoreObject() override;
    // Clears slips and the surface after the vehicle was reset.
    void OnResetAction();

    // Sideways stiffness for a forward slip (normalised to the grip peak): full up to the peak, falling
    // linearly to 30 % at twice the peak and beyond.
    static float SidewaysStiffness(float groundStiffness, float forwardSlipNormalized);
    // Suspension travel 0..1 of a wheel centre at `localY` for a collider centre height and travel length.
    static float SuspensionTravel(float localY, float colliderCenterY, float suspensionDistance);
    // Force on a wheel whose travel differs from its partner's: along `up`, scaled by the body's mass.
    static Vector3 AntiRollForce(Vector3 up, float bodyMass, float ownTravel, float partnerTravel,
                                 float antiRollBar);

    static constexpr float TemperatureChangeSpeed = 0.1f;
    static constexpr float SubstepSpeedThreshold = 40.0f;
    static constexpr int SubstepsBelowThreshold = 100;
    static constexpr int SubstepsAboveThreshold = 20;
    static constexpr float ViewFollowFactor = 0.3f;
    // Scales rpm × seconds to degrees of spin (not exactly 6: the visual spin is tuned to it).
    static constexpr float RpmToDegrees = 6.28f;
    static constexpr float AntiRollForceFactor = 3.0f;

    static void Fields(FieldSet<Wheel>& f);

protected:
    // Refreshes Position/Rotation from the collider and LocalPosition in the wheel object's frame.
    void ReadWorldPose();
    // The spin part of the late frame, shared with the motorbike wheel.
    void AddRotateAngle();

private:
    void ConfigureSubsteps();
    void RecordViewChilds();
    void UpdateGroundHit(float& targetTemperature);
    void ClearGroundState();
    void UpdateSurface();
    void UpdateSuspension();
    void UpdateTemperature(float targetTemperature);
    void ApplyStiffness();
    void ApplyBrake();
    void ApplyAntiRoll();
    float CamberAngle() const;
    void DetachView();
    void AttachView();
    crumple::MeshCollider* ViewMeshCollider() const;
    static void GiveMeshOfItsObject(crumple::MeshCollider& collider);
    void ClearSlips();

    Ref<crumple::WheelCollider> _WheelCollider;
    Ref<VehicleController> _Vehicle;
    int _ResetSubscription = 0;

    float _CurrentForwardSlip = 0.0f;
    float _CurrentSidewaysSlip = 0.0f;
    float _ForwardSlipNormalized = 0.0f;
    float _SidewaysSlipNormalized = 0.0f;
    float _SlipNormalized = 0.0f;
    float _SuspensionPos = 0.0f;
    float _PrevSuspensionPos = 0.0f;
    float _SuspensionPosDiff = 0.0f;
    float _WheelTemperature = 0.0f;
    Vector3 _HitPoint;
    Vector3 _LocalPositionOnAwake;
    std::vector<Ref<Transform>> _ViewChilds;
    // Keyed by instance id so the order does not depend on addresses.
    std::map<int, Quaternion> InitialChildRotations;
    Ref<Transform> _InitialParent;
    Vector3 _Position;
    Quaternion _Rotation;
    Vector3 _LocalPosition;
    WheelHit Hit;
    float _CurrentRotateAngle = 0.0f;
    float _GroundStiffness = 1.0f;
    // The tyre's own stiffness from its template; the surface factor scales it.
    float _TyreForwardStiffness = 1.0f;
    float _TyreSidewaysStiffness = 1.0f;
    float _BrakeSpeed = 2.0f;
    float _CurrentBrakeTorque = 0.0f;
    GroundConfigPtr _CurrentGroundConfig;
};

} // namespace crumple
