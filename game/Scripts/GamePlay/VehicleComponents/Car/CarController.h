#pragma once
// A driven car or truck: reads its control source every physics step and runs the engine, the gearbox,
// the brakes with ABS and hand brake, the speed-dependent steering with slide help and yaw assistance, and
// the steering-wheel model, handing torques, brake requests and steer angles to its wheels.
//
// The members are implemented across CarController.cpp (creation, step order, control source, reset),
// CarControllerEngine.cpp, CarControllerTransmission.cpp and CarControllerSteering.cpp.
#include "engine/core/Action.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Controls/CarControls.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/EngineConfig.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/GearboxConfig.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/SteerConfig.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include <memory>
#include <vector>

namespace crumple {

class ICarControl;
class Wheel;

class CarController : public VehicleController {
    CRUMPLE_COMPONENT(CarController)
public:
    // ---- Authored ----
    float SteerWheelMaxAngle = 450.0f;  // degrees the steering-wheel model turns at full lock
    Ref<Transform> SteerWheel;          // optional steering-wheel model
    float SteerWheelStartXAngle = 0.0f; // its local x rotation at creation (recorded then)
    bool BlockControl = false;          // while set the control source reads as all zero
    bool StartEngineInAwake = false;
    float StartEngineDellay = 0.5f; // s of the start routine
    EngineConfig Engine;
    Ref<DamageableObject> EngineDamageableObject; // optional engine health part
    SteerConfig Steer;
    GearboxConfig Gearbox;

    // ---- Events ----
    Action<float> OnStartEngineAction; // the start delay
    Action<> OnStopEngineAction;
    Action<> BackFireAction;
    Action<int> OnChangeGearAction; // the new gear
    // The record this fixed step will read, right after it is sampled (recorders and replays key on it).
    Action<const CarControls&> OnControlsSampled;

    static void Fields(FieldSet<CarController>& f);

    // ---- Control source ----
    // None when unset or when the source's object has been destroyed.
    ICarControl* CarControl() const;
    void SetCarControl(ICarControl* control);
    // The record sampled at the top of this fixed step (all released while BlockControl is set, or with
    // no source); every part of the step reads it, never the source.
    const CarControls& Controls() const;
    // The record as the source gave it, BlockControl ignored (a blocked car still starts on throttle).
    const CarControls& SampledControls() const { return _SampledControls; }
    float HorizontalControl() const;
    bool InHandBrake() const;

    // ---- Engine ----
    bool EngineIsOn() const { return _EngineIsOn; }
    float EngineRPM() const { return _EngineRPM; }
    float TargetRPM() const { return _TargetRPM; }
    float EngineLoad() const { return _EngineLoad; }
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorque() const { return _MaxMotorTorque; } // N·m per drive wheel
    float CutOffTimer() const { return _CutOffTimer; }
    bool InCutOff() const { return _InCutOff; }
    float CurrentAcceleration() const { return _CurrentAcceleration; }
    float CurrentBrake() const { return _CurrentBrake; }
    float CurrentTurbo() const { return _CurrentTurbo; }
    float BoostAmount() const { return _BoostAmount; }
    bool InBoost() const { return _InBoost; }
    float TCSMultiplayer() const { return _TCSMultiplayer; }
    float EngineHealth() const;
    float CurrentMotorTorque() const;
    bool EngineIsStarting() const;

    void StartEngine();
    void StopEngine();
    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);

    // ---- Transmission ----
    int CurrentGear() const { return _CurrentGear; }
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return _CurrentGear + 1; }
    bool InChangeGear() const { return _ChangeGearTimer > 0.0f; }
    // The engine speed the drive wheels imply in the current gear (0 in neutral), and the one the road
    // speed implies (the drive wheels rolling freely).
    float ImpliedRPM() const;
    float RoadImpliedRPM() const;
    float ChangeGearTimer() const { return _ChangeGearTimer; }
    const std::vector<float>& AllGearsRatio() const { return _AllGearsRatio; }
    const std::vector<Ref<Wheel>>& DriveWheels() const { return _DriveWheels; }
    void NextGear();
    void PrevGear();

    // ---- Steering ----
    float PrevSteerAngle() const { return _PrevSteerAngle; }
    float CurrentSteerAngle() const { return _CurrentSteerAngle; }
    const std::vector<Ref<Wheel>>& SteeringWheels() const { return _SteeringWheels; }
    bool ABSIsActive() const { return _ABSIsActive; }

    // ---- Vehicle ----
    void ResetVehicle() override;

    // ---- Player (CarControllerPlayer.cpp) ----
    // Binds the player controller (created when needed) to this car, with leaving allowed.
    void EnterInCar();
    // The current player controller leaves its car; nothing without one.
    void ExitFromCar();

    // ---- The rules as pure functions (shared by the steps and by tests) ----
    // AllGearsRatio: reverse (negative), neutral 0, then each forward gear, all times the final drive.
    static std::vector<float> BuildAllGearsRatio(const GearboxConfig& gearbox);
    // Torque factor of traction control for an average normalised forward slip of the drive wheels.
    static float TCSFactor(float tcs, float averageSlip);
    // 1 up to half the limit, fading to 0 at the limit; 1 when the limit is 0 or less.
    static float SpeedLimitFactor(float speedLimit, float speed);
    // Normalised forward slip above which ABS releases a wheel.
    static float ABSThreshold(float abs);
    // Automatic down-shift test: the engine speed after dropping a gear, plus the hysteresis, stays below
    // the up-shift threshold.
    static bool DownShiftWanted(float engineRPM, float lowerRatio, float ratio, float rpmToNextGear,
                                float rpmToPrevGearDiff);
    // Engine speed the drive wheels imply through a gear ratio; negative while they turn against the gear.
    static float ImpliedEngineRPM(float wheelRPM, float ratio);
    // Drag torque of a closed-throttle engine (N·m at the crank, ≥ 0): rises with the engine speed.
    static float EngineBrakeTorque(float engineRPM, float maxRPM, float maxMotorTorque);
    // Yaw damping strength towards the drift limit: 1 up to half the limit angle, 0 at and beyond it.
    static float DriftLimitFactor(float driftLimitAngle, float absVelocityAngle);
    // Local rotation of the steering-wheel model.
    static Quaternion SteerWheelRotation(float startXAngle, float steerAngle, float maxSteerAngle,
                                         float steerWheelMaxAngle);

    // Creation and physics step, each after the vehicle's own.
    void Awake() override;
    void FixedUpdate() override;

private:
    // Creation.
    void FindControlSource();
    void SampleControls();
    void CreateGearbox();
    void CreateEngine();
    void CreateSteering();

    // Engine (CarControllerEngine.cpp).
    void EngineStep(float dt);
    void EngineOffStep();
    void ReadPedals();
    void UpdateTractionControl();
    void UpdateCutOff(float dt);
    float DriveWheelsRPM() const;
    void UpdateEngineSpeed(float wheelRPM, float dt);
    void CheckCutOff();
    void UpdateTurbo(float dt);
    void UpdateBoost(float dt);
    Routine StartEngineRoutine();

    // Transmission (CarControllerTransmission.cpp).
    void GearboxStep(float dt);
    // The overall ratio of the current gear; 0 for a gear outside the table.
    float CurrentGearRatio() const;
    // Wheel speed (rpm, in the gear's direction) the drive may spin a wheel up to: the rev limit through the
    // gear, and with traction control no faster than the road speed plus the slip of the tyre's grip peak.
    float DriveSpeedLimitRPM(const Wheel& wheel, float ratio) const;
    void ApplyMotorTorque();
    void AutomaticShift();

    // Brakes and steering (CarControllerSteering.cpp).
    void BrakeStep();
    void SteeringStep(float dt);
    void StandstillBurnoutHelp(float dt);
    void YawAssistance(float dt);
    void SteerWheelModel();
    bool AnySteeringWheelGrounded() const;
    bool SteerMovingTowardsVelocity(float velocityAngle) const;

    // The control source and, when it is a scene object, its liveness. A copy (a template's clone) starts
    // without a source: the source belongs to the original's scene.
    struct ControlSource {
        ICarControl* control = nullptr;
        std::shared_ptr<LifeFlag> life;
        ControlSource() = default;
        ControlSource(const ControlSource&) {}
        ControlSource& operator=(const ControlSource&) { return *this; }
    };
    ControlSource _CarControl;
    CarControls _SampledControls;

    bool _EngineIsOn = false;
    float _EngineRPM = 0.0f;
    float _TargetRPM = 0.0f;
    float _EngineLoad = 0.0f;
    float _MaxMotorTorque = 0.0f;
    float _CutOffTimer = 0.0f;
    bool _InCutOff = false;
    float _CurrentAcceleration = 0.0f;
    float _CurrentTurbo = 0.0f;
    float _CurrentBrake = 0.0f;
    float _BoostAmount = 0.0f;
    bool _InBoost = false;
    float _TCSMultiplayer = 1.0f;
    RoutineHandle _StartEngineRoutine;

    float _PrevSteerAngle = 0.0f;
    float _CurrentSteerAngle = 0.0f;
    std::vector<Ref<Wheel>> _SteeringWheels;
    bool _ABSIsActive = false;

    int _CurrentGear = 0;
    float _ChangeGearTimer = 0.0f;
    std::vector<float> _AllGearsRatio;
    std::vector<Ref<Wheel>> _DriveWheels;
};

} // namespace crumple
