#pragma once
// The player's chase camera. Bound to a car it follows it after all frame updates through authored presets
// the player cycles with the change-view action (the choice is kept across runs). Per frame it places the
// rig at the car's target point, turns it with the car, swings the yaw pivot toward the slide direction or
// backward when reversing, lets the player turn it by hand, keeps the camera in front of obstacles, adds a
// speed shake and a g-force offset and widens the view with speed and boost.
//
// Rig nodes, outermost first: this object → HorizontalRotation (yaw pivot) → VerticalRotation (pitch
// pivot) → CameraParentTransform (mount, posed by the preset) → the camera.
#include "engine/core/Random.h"
#include "engine/core/Vector2.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Routine.h"
#include "game/Scripts/GamePlay/PlayerControl/CameraOccluderFade.h"
#include "game/Scripts/GamePlay/PlayerControl/CameraPreset.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include <array>
#include <string>
#include <vector>

namespace crumple {

class Camera;
class CarControllerInput;

class CameraController : public InitializePlayer {
    CRUMPLE_COMPONENT(CameraController)
public:
    // ---- Authored ----
    Ref<CarControllerInput> UserControl; // view delta, manual flag and change-view event
    std::vector<CameraPreset> CameraPresets;
    Ref<Transform> HorizontalRotation;
    Ref<Transform> VerticalRotation;
    Ref<Transform> CameraParentTransform;
    Ref<Camera> MainCamera;            // found or created on binding when empty
    float ChangeCameraSpeed = 5.0f;    // fraction per second of the smooth move to a new preset pose
    float DellayAfterMouseMove = 5.0f; // s of driving after a manual turn before automatic yaw resumes
    int ObstacleMask = 0;
    // Layers of the moving bodies (crates, other cars) drawn see-through while they stand between the
    // camera and the car; 0 fades nothing.
    int FadeMask = 0;
    float DistanceToObstacle = 0.1f; // m
    Vector2 CameraRectSize{1.0f, 0.5f};
    Vector2 CameraRectPosP1{0.0f, 0.5f};
    Vector2 CameraRectPosP2{0.0f, 0.0f};

    static constexpr const char* CameraIndexKey = "CameraIndex";
    static constexpr int ObstacleHitSlots = 4;
    static constexpr int FadeHitSlots = 8;
    static constexpr int FadeSightLines = 4;       // to the car's middle, sides and roof
    static constexpr float FadeSightSpread = 0.8f; // of the car's half width, for the side lines

    static void Fields(FieldSet<CameraController>& f);

    // ---- Binding ----
    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;

    // ---- Operations ----
    void SetNextCamera();
    void SoftMoveCamera() { SoftMoveCamera(true); }
    void SoftMoveCamera(bool needCheckObstacles);
    void UpdateActiveCamera(bool fastCameraRotation);
    void OnResetCar();

    // ---- State ----
    Vector3 TargetPoint();
    const CameraPreset* ActivePreset() const;
    int ActivePresetIndex() const { return _ActivePresetIndex; }
    bool СameraWasRotatedManually() const { return TimerAfterMouseMove > 0.0f; }
    float TargetHorizontalRotation() const { return _TargetHorizontalRotation; }
    float TargetVerticalRotation() const { return _TargetVerticalRotation; }
    float LimitedHorizontalRotation() const { return _LimitedHorizontalRotation; }
    float CarSpeedDelta() const { return _CarSpeedDelta; }
    Vector3 CurrentShakeCameraPos() const { return _CurrentShakeCameraPos; }
    Vector3 TargetShakeCameraPos() const { return _TargetShakeCameraPos; }
    bool IsSoftMoving() const { return static_cast<bool>(SoftMoveRoutine); }
    float PreInitializedFOV() const { return _PreInitializedFOV; }
    // The vehicle size the presets are posed for: the car's, plus a coupled trailer's.
    float TargetSize() const;
    // The key-value entry holding this player's chosen preset ("CameraIndex0" for player 1).
    std::string CameraIndexEntry() const;

    // ---- Steps (public so the rules can be checked one at a time) ----
    // Yaw and pitch targets from manual input, reversing and sliding.
    void UpdateTargets();
    // Yaw target while sliding: half the slide angle below 90° (with the default multiplier), blending to the
    // full angle when sliding backward.
    static float SlideYaw(float velocityAngle, float additionalRotationMultiplier);
    // Moves the mount in front of the nearest static obstacle; false when there is none.
    bool CheckObstacles();
    void ApplyGForceOffset();
    // Draws the moving bodies between the camera and the car see-through (none in the seat view).
    void FadeOccluders();
    const CameraOccluderFade& occluderFade() const { return OccluderFade; }
    void UpdateShake();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool HasRig() const;
    void Subscribe(CarController& car);
    void Unsubscribe(CarController& car);
    void FindOrCreateMainCamera();
    void LoadStoredPreset();
    void ApplySplitScreenViewport();
    void AutomaticYaw(const CarController& car, Vector3 flatVelocity);
    void RotateRig(const CarController& car, Vector3 flatVelocity);
    Quaternion RigTargetRotation(const CarController& car, Vector3 flatVelocity) const;
    Quaternion SlopeRotation(const CarController& car) const;
    void CutToActiveCamera();
    void RotatePivots();
    void PlaceRig(const CarController& car, float speedFactor);
    void UpdateFieldOfView(const CarController& car, float speedFactor);
    void PlaceMountUnobstructed();
    bool HasNonFirstPersonPreset() const;
    Routine SoftMove(bool needCheckObstacles);

    int _ActivePresetIndex = -1;
    long CurrentFrame = -1; // frame of the cached target point; -1: none cached
    float TimerAfterMouseMove = 0.0f;
    float _TargetHorizontalRotation = 0.0f;
    float _LimitedHorizontalRotation = 0.0f;
    float _TargetVerticalRotation = 0.0f;
    RoutineHandle SoftMoveRoutine;
    float _CarSpeedDelta = 0.0f;
    float PrevCarSpeed = 0.0f;
    int PlayerIndex = 0;
    float _PreInitializedFOV = 0.0f;
    Vector3 _TargetPoint;
    int ActivePresetSlot =
        -1; // the entry of CameraPresets taken as the active preset (an index survives copies)
    Vector3 LocalCameraPos;
    Vector3 _CurrentShakeCameraPos;
    Vector3 _TargetShakeCameraPos;
    // Drawn from every frame: its own stream, so the frame rate cannot move the simulation's draws.
    Random _ShakeRandom;
    float RayDistance = 0.0f;
    RaycastHit ObstacleHit;
    std::array<RaycastHit, ObstacleHitSlots> HitsBuffer;
    std::array<RaycastHit, FadeHitSlots> FadeHitsBuffer;
    CameraOccluderFade OccluderFade;
    bool ManualRotation = false;
};

} // namespace crumple
