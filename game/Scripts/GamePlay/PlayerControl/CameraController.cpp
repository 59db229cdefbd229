/*
 * Places and turns a car's camera in two stages: FixedUpdate samples the change of speed, and
 * LateUpdate turns input and car motion into target angles, eases the rig toward them and then
 * settles the mount. Initialize must have bound a car before either does any work. A preset change
 * goes through UpdateActiveCamera, which picks the active entry, and then either cuts to its pose
 * or glides there in the SoftMove routine. Both ways share LocalCameraPos, the mount's undisturbed
 * pose, and RayDistance, the reach of the obstacle ray; shake, g-force and obstacle shifts are
 * laid over that pose and not stored in it.
 */
#include "game/Scripts/GamePlay/PlayerControl/CameraController.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Trailer/ITrailerHitch.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include "game/Scripts/Utils/Exts/TransformExtensions.h"
#include "game/Scripts/Utils/Exts/VectorExtentions.h"
#include <algorithm>
#include <cmath>
#include <span>

namespace crumple {
namespace {
// Compared with a squared length, so the real threshold is about 0.32 m/s.
constexpr float MovingSqrSpeed = 0.1f;   // |horizontal velocity|² above which the car counts as moving
constexpr float MinAutoYawSpeed = 1.0f;  // m/s
constexpr float ReverseYaw = 180.0f;     // degrees: look backward while reversing
constexpr float SlideBlendStart = 90.0f; // degrees of slide where the full slide angle starts to blend in
constexpr float SlideBlendRange = 90.0f;
constexpr float SlopeTiltStart = 30.0f; // degrees of ground slope where the view starts to tilt
constexpr float SlopeTiltRange = 60.0f;
constexpr float FullSpeedFactorSpeed = 100.0f; // m/s of full speed factor (lead, field of view)
constexpr float ObstacleRayStart = 0.2f;       // m the obstacle ray starts in front of the rig
// Lengths at or below this are not divided by, since they give no usable direction.
constexpr float MinObstacleDirection = 1e-5f;
// Squared metres, so the glide ends within 0.00001 m of its goal. A tolerance is needed because
// each glide step covers only a fraction of the remaining way.
constexpr float PoseReachedSqrDistance = 1e-10f;
// The dot product of two unit quaternions is the cosine of half the angle between them, so this
// accepts about 0.16 degrees of difference.
constexpr float PoseReachedDot = 1.0f - 1e-6f;
constexpr float ShakeReachedSqrDistance = 1e-10f;

// A car's trailer, through its hitch when it has one.
float ConnectedTrailerSize(const CarController& car) {
    ITrailerHitch* hitch = ITrailerHitch::Of(*car.gameObject());
    return hitch ? hitch->ConnectedTrailerSize() : 0.0f;
}
// The owner pointer is stored beside the handler because a std::function cannot be compared for
// equality; UnsubscribeTrailer finds the entry again by that owner. A car without a hitch is
// passed over in both.
void SubscribeTrailer(CarController& car, const void* owner, std::function<void()> handler) {
    if (ITrailerHitch* hitch = ITrailerHitch::Of(*car.gameObject()))
        hitch->OnConnectTrailer.Add(handler, owner);
}
void UnsubscribeTrailer(CarController& car, const void* owner) {
    if (ITrailerHitch* hitch = ITrailerHitch::Of(*car.gameObject()))
        hitch->OnConnectTrailer.RemoveOwner(owner);
}

// Averages the contact normals of the wheels that touch ground, leaving out empty wheel entries.
// With no wheel down it gives straight up, which SlopeRotation reads as level ground and so adds
// no tilt.
Vector3 MeanGroundNormal(const CarController& car) {
    Vector3 sum;
    int grounded = 0;
    for (const Ref<Wheel>& wheel : car.Wheels) {
        if (!wheel || !wheel->IsGrounded()) continue;
        sum += wheel->GetHit().normal;
        ++grounded;
    }
    return grounded ? sum / static_cast<float>(grounded) : Vector3::up();
}

Camera* FirstTaggedCamera() {
    for (Camera* camera : FindObjectsOfType<Camera>(true))
        if (camera->CompareTag("MainCamera")) return camera;
    return nullptr;
}
} // namespace

CRUMPLE_REGISTER_COMPONENT(CameraController)

void CameraController::Fields(FieldSet<CameraController>& f) {
    f.Base<InitializePlayer>();
    f.Add("UserControl", &CameraController::UserControl);
    f.Add("CameraPresets", &CameraController::CameraPresets);
    f.Add("HorizontalRotation", &CameraController::HorizontalRotation);
    f.Add("VerticalRotation", &CameraController::VerticalRotation);
    f.Add("CameraParentTransform", &CameraController::CameraParentTransform);
    f.Add("MainCamera", &CameraController::MainCamera);
    f.Add("ChangeCameraSpeed", &CameraController::ChangeCameraSpeed);
    f.Add("DellayAfterMouseMove", &CameraController::DellayAfterMouseMove);
    f.AddLayerMask("ObstacleMask", &CameraController::ObstacleMask);
    f.AddLayerMask("FadeMask", &CameraController::FadeMask);
    f.Add("DistanceToObstacle", &CameraController::DistanceToObstacle);
    f.Add("CameraRectSize", &CameraController::CameraRectSize);
    f.Add("CameraRectPosP1", &CameraController::CameraRectPosP1);
    f.Add("CameraRectPosP2", &CameraController::CameraRectPosP2);
}

// ---- lifecycle -------------------------------------------------------------------------------------

void CameraController::Awake() {
    SoftMoveRoutine = {};
    if (!HasRig()) {
        Log::Error(
            "[{0}] CameraController needs HorizontalRotation, VerticalRotation, CameraParentTransform and "
            "at least one camera preset",
            name());
        // Without the rig nodes or a preset there is nothing to pose, so the component switches
        // itself off. Initialize, UpdateActiveCamera and SetNextCamera check HasRig again because
        // they can be called from outside.
        SetEnabled(false);
        return;
    }
    for (CameraPreset& preset : CameraPresets)
        preset.Init();
    _ActivePresetIndex = 0;
    // With no car bound yet TargetSize is 0, so this pose is provisional; Initialize poses the
    // mount again for the real vehicle size.
    UpdateActiveCamera(true);
}

void CameraController::Start() {
    InitializePlayer::Start();
    if (UserControl) UserControl->OnChangeViewAction.Add(this, &CameraController::SetNextCamera);
}

void CameraController::OnDestroy() {
    // Bodies still drawn see-through would otherwise stay so after the camera is gone.
    OccluderFade.RestoreAll();
    if (UserControl) UserControl->OnChangeViewAction.Remove(this, &CameraController::SetNextCamera);
    if (CarController* car = Car()) Unsubscribe(*car);
}

bool CameraController::HasRig() const {
    // The preset list counts as part of the rig: code that has passed this check may index
    // CameraPresets and wrap around its size.
    return HorizontalRotation && VerticalRotation && CameraParentTransform && !CameraPresets.empty();
}

// ---- binding ---------------------------------------------------------------------------------------

bool CameraController::Initialize(VehicleController* vehicle) {
    if (CarController* previous = Car()) UnsubscribeTrailer(*previous, this);
    bool bound = InitializePlayer::Initialize(vehicle);
    CarController* car = Car();
    if (!bound || !car || !HasRig()) return bound;

    // The cached target point may belong to another car bound earlier in the same frame; dropping
    // it makes the TargetPoint call below compute afresh.
    CurrentFrame = -1;
    Subscribe(*car);
    _TargetHorizontalRotation = 0.0f;
    _TargetVerticalRotation = 0.0f;
    HorizontalRotation->SetLocalRotation(Quaternion::identity());
    VerticalRotation->SetLocalRotation(Quaternion::identity());
    // Jumps straight to the car, so the view does not sweep across the scene from wherever the rig
    // stood before.
    transform()->SetPositionAndRotation(TargetPoint(), car->transform()->rotation());

    FindOrCreateMainCamera();
    // Read before UpdateFieldOfView starts to change it, so that Uninitialize can put the camera's
    // own value back.
    if (MainCamera) _PreInitializedFOV = MainCamera->fieldOfView;
    // The stored index has to be in place before UpdateActiveCamera poses the mount from it.
    LoadStoredPreset();
    UpdateActiveCamera(true);
    ApplySplitScreenViewport();
    return bound;
}

void CameraController::Uninitialize() {
    OccluderFade.RestoreAll();
    // Handlers are removed while Car() can still name the car they were added to; the base class
    // call therefore comes last.
    if (CarController* car = Car()) Unsubscribe(*car);
    if (MainCamera) MainCamera->fieldOfView = _PreInitializedFOV;
    InitializePlayer::Uninitialize();
}

void CameraController::Subscribe(CarController& car) {
    // Preset poses depend on the total vehicle size, so a trailer event starts a glide to the pose
    // for the new size.
    SubscribeTrailer(car, this, [this] { SoftMoveCamera(); });
    car.AfterResetVehicleAction.Add(this, &CameraController::OnResetCar);
}

void CameraController::Unsubscribe(CarController& car) {
    UnsubscribeTrailer(car, this);
    car.AfterResetVehicleAction.Remove(this, &CameraController::OnResetCar);
}

// The template's own camera, else the scene's main camera, else a new one from the settings' template.
void CameraController::FindOrCreateMainCamera() {
    if (MainCamera) return;
    // In split screen a search of the scene could hand both players the same camera, so each one
    // without its own goes on to create one.
    if (!::crumple::GameController::SplitScreen()) {
        MainCamera = Camera::main();
        if (!MainCamera) MainCamera = FirstTaggedCamera();
    }
    if (MainCamera) return;
    GameObject* prefab = B::ResourcesSettings().KestrelMainCamera.get();
    if (!prefab) {
        Log::Error("ResourcesSettings has no KestrelMainCamera template");
        return;
    }
    // Made a child of the mount with a zero local pose, so the camera stands exactly where the
    // mount does and follows each correction applied to it.
    GameObject* created = Instantiate(*prefab, CameraParentTransform.get());
    created->tag = "MainCamera";
    created->transform()->SetLocalPosition(Vector3::zero());
    created->transform()->SetLocalRotation(Quaternion::identity());
    MainCamera = created->GetComponentInChildren<Camera>(true);
    if (!MainCamera) Log::Error("The KestrelMainCamera template has no Camera");
}

std::string CameraController::CameraIndexEntry() const {
    return std::string(CameraIndexKey) + std::to_string(PlayerIndex);
}

void CameraController::LoadStoredPreset() {
    int stored = KeyValueStore::Shared().GetInt(CameraIndexEntry(), 0);
    // The stored number may not fit the present list. With three presets, 0 to 2 are accepted,
    // while 3 or -1 falls back to the first.
    bool valid = stored >= 0 && stored < static_cast<int>(CameraPresets.size());
    _ActivePresetIndex = valid ? stored : 0;
}

void CameraController::ApplySplitScreenViewport() {
    if (!::crumple::GameController::SplitScreen() || !MainCamera) return;
    ::crumple::GameController* game = ::crumple::GameController::Instance();
    // Any car other than PlayerCar1, or a missing game controller, counts as the second player.
    // With the default sizes the first player gets the upper half of the screen, from y 0.5 to 1,
    // and the second the lower half.
    PlayerIndex = game && game->PlayerCar1 == Car() ? 0 : 1;
    Vector2 origin = PlayerIndex == 0 ? CameraRectPosP1 : CameraRectPosP2;
    MainCamera->rect = Rect{origin.x, origin.y, CameraRectSize.x, CameraRectSize.y};
}

// ---- presets ---------------------------------------------------------------------------------------

const CameraPreset* CameraController::ActivePreset() const {
    // The slot is -1 until the first UpdateActiveCamera, so callers must be ready for null. The
    // result points into CameraPresets and must not be kept across a change to that vector.
    if (ActivePresetSlot < 0 || ActivePresetSlot >= static_cast<int>(CameraPresets.size())) return nullptr;
    return &CameraPresets[ActivePresetSlot];
}

float CameraController::TargetSize() const {
    CarController* car = Car();
    if (!car) return 0.0f;
    return car->Size() + ConnectedTrailerSize(*car);
}

bool CameraController::HasNonFirstPersonPreset() const {
    for (const CameraPreset& preset : CameraPresets)
        if (!preset.IsFirstPerson) return true;
    return false;
}

// Makes _ActivePresetIndex the active preset. With fastCameraRotation the pivots and the mount
// jump to the preset's pose at once; without it only the slot changes, and the caller is left to
// move the mount, as SoftMoveCamera does.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    if (!HasRig()) return;
    if (_ActivePresetIndex < 0 || _ActivePresetIndex >= static_cast<int>(CameraPresets.size()))
        _ActivePresetIndex = 0;
    // Set before the seat check below, so when a seat view is skipped, SetNextCamera sees it as
    // the previous preset and cuts instead of gliding.
    ActivePresetSlot = _ActivePresetIndex;
    const CameraPreset& preset = CameraPresets[ActivePresetSlot];
    CarController* car = Car();
    // A seat view needs the car's seat point; skip to the next preset (a list of seat views only would
    // cycle for ever, so it stays put).
    if (preset.IsFirstPerson && car && !car->FirstPersonCameraPos && HasNonFirstPersonPreset()) {
        // SetNextCamera calls back into this method for the following entry, possibly several
        // times. The recursion ends because at least one preset is known not to be a seat view.
        // Returning right after it keeps the skipped preset's pose from overwriting the one just
        // applied.
        SetNextCamera();
        return;
    }
    if (!fastCameraRotation) return;
    if (preset.EnableRotation) {
        _TargetHorizontalRotation = 0.0f;
        HorizontalRotation->SetLocalRotation(Quaternion::identity());
        _TargetVerticalRotation = 0.0f;
        VerticalRotation->SetLocalRotation(Quaternion::identity());
    }
    float size = TargetSize();
    LocalCameraPos = preset.GetLocalPosition(size);
    CameraParentTransform->SetLocalPosition(LocalCameraPos);
    CameraParentTransform->SetLocalRotation(preset.GetLocalRotation(size));
    // The obstacle ray reaches as far as the mount's undisturbed distance from the rig.
    RayDistance = LocalCameraPos.magnitude();
}

// Steps to the next preset, wraps from the last to the first, and stores the choice at once. With
// three presets, index 2 is followed by 0.
void CameraController::SetNextCamera() {
    if (!HasRig()) return;
    // ActivePreset follows the slot, which still holds the old preset here; UpdateActiveCamera
    // replaces it further down.
    const CameraPreset* previous = ActivePreset();
    bool fromSeat = previous && previous->IsFirstPerson;
    _ActivePresetIndex =
        MathExtentions::Repeat(_ActivePresetIndex + 1, 0, static_cast<int>(CameraPresets.size()) - 1);
    // Only the seat view shifts the yaw pivot sideways, and the other views never write its
    // position. Without this reset the shift would stay on after leaving the seat.
    _LimitedHorizontalRotation = 0.0f;
    HorizontalRotation->SetLocalPosition(Vector3::zero());
    KeyValueStore::Shared().SetInt(CameraIndexEntry(), _ActivePresetIndex);
    // A glide into or out of the seat would pass through the body: those changes cut.
    if (fromSeat || CameraPresets[_ActivePresetIndex].IsFirstPerson)
        CutToActiveCamera();
    else
        SoftMoveCamera(true);
}

// Does in one call what LateUpdate would ease toward: stops a running glide, applies the preset
// pose, sets the rig's rotation without interpolation and places rig and mount. Doing it here
// means no frame shows the new preset from the old position.
void CameraController::CutToActiveCamera() {
    if (SoftMoveRoutine) StopRoutine(SoftMoveRoutine);
    SoftMoveRoutine = {};
    int index = _ActivePresetIndex;
    UpdateActiveCamera(true);
    if (index != _ActivePresetIndex) return; // a seat view the car has no seat for passed on already
    CurrentFrame = -1;                       // the target point moves with the preset
    CarController* car = Car();
    if (!car) return;
    Rigidbody* body = car->RB();
    Vector3 flatVelocity = body ? VectorExtentions::ZeroHeight(body->velocity()) : Vector3::zero();
    transform()->SetRotation(RigTargetRotation(*car, flatVelocity));
    PlaceRig(*car, Mathf::Clamp01(car->CurrentSpeed() / FullSpeedFactorSpeed));
    PlaceMountUnobstructed();
}

// Switches the preset first, then replaces a glide already under way, so two routines never pull
// at the mount together. The null check on the preset also covers SoftMove, which uses it without
// a test.
void CameraController::SoftMoveCamera(bool needCheckObstacles) {
    UpdateActiveCamera(false);
    if (SoftMoveRoutine) StopRoutine(SoftMoveRoutine);
    SoftMoveRoutine = {};
    if (!isActiveAndEnabled() || !ActivePreset()) return;
    SoftMoveRoutine = StartRoutine(SoftMove(needCheckObstacles));
}

// Glides the mount to the active preset's pose; the pose is carried here, so the obstacle and g-force
// corrections applied to the mount each frame do not feed back into the glide.
Routine CameraController::SoftMove(bool needCheckObstacles) {
    const CameraPreset* preset = ActivePreset();
    float size = TargetSize();
    Vector3 targetPosition = preset->GetLocalPosition(size);
    Quaternion targetRotation = preset->GetLocalRotation(size);
    Vector3 position = CameraParentTransform->localPosition();
    Quaternion rotation = CameraParentTransform->localRotation();
    while (true) {
        // A quaternion and its negative describe the same rotation, so the dot product may come
        // close to -1 as well as 1; hence the absolute value.
        bool reached = (position - targetPosition).sqrMagnitude() < PoseReachedSqrDistance &&
                       std::fabs(Quaternion::Dot(rotation, targetRotation)) > PoseReachedDot;
        if (reached) {
            SoftMoveRoutine = {};
            RayDistance = CameraParentTransform->localPosition().magnitude() + DistanceToObstacle;
            co_return;
        }
        // Each frame covers a share of what is left, so the move starts fast and ends softly. At
        // 60 frames per second and the default speed of 5 the share is about 0.083.
        float step = Time::deltaTime() * ChangeCameraSpeed;
        position = Vector3::Lerp(position, targetPosition, Mathf::Clamp01(step));
        rotation = Quaternion::Lerp(rotation, targetRotation, step);
        CameraParentTransform->SetLocalPosition(position);
        CameraParentTransform->SetLocalRotation(rotation);
        // CheckObstacles puts the mount back to LocalCameraPos when the way is free, so this must
        // hold the current glide position; otherwise the check would throw the mount back to an
        // old pose.
        LocalCameraPos = position;
        RayDistance = position.magnitude() + DistanceToObstacle;
        // LateUpdate leaves obstacles and g-force alone while a glide runs, so they are handled
        // here, after the mount has been set.
        if (!(needCheckObstacles && CheckObstacles())) ApplyGForceOffset();
        co_await WaitForEndOfFrame();
    }
}

void CameraController::OnResetCar() {
    transform()->SetPosition(TargetPoint());
    const CameraPreset* preset = ActivePreset();
    // A view the player turned by hand and that is still being held is kept; otherwise the pose
    // snaps back to the preset.
    if (preset && preset->EnableRotation && TimerAfterMouseMove <= 0.0f) UpdateActiveCamera(true);
}

// ---- target point ----------------------------------------------------------------------------------

Vector3 CameraController::TargetPoint() {
    CarController* car = Car();
    if (!car || !car->RB()) return transform()->position();
    long frame = Time::frameCount();
    if (CurrentFrame == frame) return _TargetPoint;
    const CameraPreset* preset = ActivePreset();
    if (preset && preset->IsFirstPerson && car->FirstPersonCameraPos)
        _TargetPoint = car->FirstPersonCameraPos->position();
    else
        _TargetPoint = car->transform()->TransformPoint(car->Bounds().center);
    CurrentFrame = frame;
    return _TargetPoint;
}

// ---- physics step ----------------------------------------------------------------------------------

void CameraController::FixedUpdate() {
    CarController* car = Car();
    const CameraPreset* preset = ActivePreset();
    if (!car || !preset) return;
    float speed = car->CurrentSpeed();
    // Sampled per physics step, so the value does not depend on the frame rate. Going from 20 to
    // 20.5 m/s in one step gives a raw change of 0.5; with a GForceLerp of 0.1 the smoothed value
    // moves from 0 to 0.05. Braking makes it negative.
    _CarSpeedDelta = Mathf::Lerp(_CarSpeedDelta, speed - PrevCarSpeed, Mathf::Clamp01(preset->GForceLerp));
    PrevCarSpeed = speed;
}

// ---- late frame ------------------------------------------------------------------------------------

void CameraController::LateUpdate() {
    CarController* car = Car();
    if (!car || !ActivePreset()) return;
    Rigidbody* body = car->RB();
    Vector3 flatVelocity = body ? VectorExtentions::ZeroHeight(body->velocity()) : Vector3::zero();
    float speedFactor = Mathf::Clamp01(car->CurrentSpeed() / FullSpeedFactorSpeed);

    // The order matters. Angles are chosen before the pivots turn to them, and the rig is placed
    // before CheckObstacles because the ray starts at the rig. Shake is advanced after the mount
    // is placed, so its new offset shows on the next placement. Fading comes last because it needs
    // the camera's final position.
    UpdateTargets();
    RotateRig(*car, flatVelocity);
    RotatePivots();
    PlaceRig(*car, speedFactor);
    UpdateFieldOfView(*car, speedFactor);
    if (!SoftMoveRoutine && !CheckObstacles()) ApplyGForceOffset();
    UpdateShake();
    FadeOccluders();
}

void CameraController::UpdateTargets() {
    CarController* car = Car();
    const CameraPreset* preset = ActivePreset();
    if (!car || !preset) return;
    if (!preset->EnableRotation) {
        _TargetHorizontalRotation = 0.0f;
        _TargetVerticalRotation = 0.0f;
        return;
    }
    Vector2 delta;
    if (UserControl) {
        delta = UserControl->ViewDelta();
        ManualRotation = UserControl->ManualCameraRotation();
    }
    if (ManualRotation) {
        bool holding = TimerAfterMouseMove > 0.0f;
        // The first manual turn starts from the centred view, not from the automatic angle. If the
        // yaw target was 180 while reversing, a delta of 5 makes it 5, and the same delta in the
        // next frame makes it 10.
        float baseYaw = holding ? _TargetHorizontalRotation : 0.0f;
        float basePitch = holding ? _TargetVerticalRotation : 0.0f;
        // One unit of delta turns one degree (one pixel on touch screens).
        _TargetHorizontalRotation = baseYaw + delta.x;
        _TargetVerticalRotation =
            Mathf::Clamp(basePitch - delta.y, preset->MinVerticalAngle, preset->MaxVerticalAngle);
        // Restarted in each frame of manual turning, so the countdown begins only once the player
        // lets go.
        TimerAfterMouseMove = DellayAfterMouseMove;
        return;
    }
    if (TimerAfterMouseMove > 0.0f) {
        // The hold only runs out while driving.
        if (car->CurrentSpeed() > MinAutoYawSpeed) TimerAfterMouseMove -= Time::deltaTime();
        return;
    }
    Rigidbody* body = car->RB();
    AutomaticYaw(*car, body ? VectorExtentions::ZeroHeight(body->velocity()) : Vector3::zero());
}

void CameraController::AutomaticYaw(const CarController& car, Vector3 flatVelocity) {
    const CameraPreset& preset = *ActivePreset();
    _TargetVerticalRotation = 0.0f;
    if (flatVelocity.sqrMagnitude() <= MovingSqrSpeed || !car.VehicleIsGrounded()) {
        _TargetHorizontalRotation = 0.0f;
        return;
    }
    // The sign decides which way the view swings round. In the seat view RotatePivots then cuts
    // the angle to the preset's limit: with a limit of 120, a seat on the right ends at -120 and
    // one on the left at 120.
    if (car.CurrentGear() < 0) {
        bool seatOnRight =
            preset.IsFirstPerson && car.FirstPersonCameraPos &&
            car.transform()->InverseTransformPoint(car.FirstPersonCameraPos->position()).x > 0.0f;
        _TargetHorizontalRotation = seatOnRight ? -ReverseYaw : ReverseYaw;
        return;
    }
    // Between about 0.32 and 1 m/s the former yaw target is left as it is, since the direction of
    // so slow a motion is too unsteady to follow.
    if (car.CurrentSpeed() <= MinAutoYawSpeed) return;
    _TargetHorizontalRotation = SlideYaw(car.VelocityAngle(), preset.AdditionalRotationMultiplier);
}

float CameraController::SlideYaw(float velocityAngle, float additionalRotationMultiplier) {
    // With a multiplier of 0.5, a slide of 60 degrees gives 30. At 135 the blend is 0.5, halfway
    // between 67.5 and 135, so 101.25; at 180 the full angle is used. Negative angles mirror this.
    float blend = Mathf::Clamp01((std::fabs(velocityAngle) - SlideBlendStart) / SlideBlendRange);
    return Mathf::Lerp(velocityAngle * additionalRotationMultiplier, velocityAngle, blend);
}

void CameraController::RotateRig(const CarController& car, Vector3 flatVelocity) {
    Quaternion target = RigTargetRotation(car, flatVelocity);
    // Uses scaled time, so unlike the pivots the rig turns more slowly in slow motion.
    transform()->SetRotation(Quaternion::Lerp(transform()->rotation(), target,
                                              ActivePreset()->SetRotationSpeed * Time::deltaTime()));
}

// The first matching case wins: a fixed view keeps the world axes, a seat view takes the seat's
// rotation, and a yaw-only view follows the car's flattened heading. An airborne car that is
// moving is viewed along its full velocity, climbing or falling included, because its body may be
// tumbling. Everything else follows the car and the ground slope.
Quaternion CameraController::RigTargetRotation(const CarController& car, Vector3 flatVelocity) const {
    const CameraPreset& preset = *ActivePreset();
    if (!preset.EnableRotation) return Quaternion::identity();
    if (preset.IsFirstPerson && car.FirstPersonCameraPos) return car.FirstPersonCameraPos->rotation();
    if (preset.OnlyYRotation)
        return Quaternion::LookRotation(VectorExtentions::ZeroHeight(car.transform()->forward()),
                                        Vector3::up());
    if (!car.VehicleIsGrounded() && car.CurrentSpeed() > MinAutoYawSpeed &&
        flatVelocity.sqrMagnitude() > MovingSqrSpeed && car.RB())
        return Quaternion::LookRotation(car.RB()->velocity(), Vector3::up());
    return SlopeRotation(car);
}

// The view tilts with the ground only on slopes steeper than 30°, and fully at 90°.
Quaternion CameraController::SlopeRotation(const CarController& car) const {
    Vector3 normal = MeanGroundNormal(car);
    float slope = Vector3::Angle(normal, Vector3::up());
    // A slope of 30 degrees gives a weight of 0, 60 gives 0.5 and 90 gives 1. The clamp holds
    // anything steeper at 1.
    Vector3 up =
        Vector3::Lerp(Vector3::up(), normal, Mathf::Clamp01((slope - SlopeTiltStart) / SlopeTiltRange));
    return Quaternion::LookRotation(car.transform()->forward(), up);
}

// The pivots use unscaled time, so they keep their speed in slow motion.
void CameraController::RotatePivots() {
    const CameraPreset& preset = *ActivePreset();
    float step = Time::unscaledDeltaTime() * preset.SetRotationSpeed;
    if (preset.IsFirstPerson) {
        float limit = preset.LookingBackLimitAngle;
        float limited = Mathf::Clamp(_TargetHorizontalRotation, -limit, limit);
        // Eased as a plain number, so a swing from one limit to the other passes through 0, the
        // forward view, and never round the back beyond the limit.
        _LimitedHorizontalRotation = Mathf::Lerp(_LimitedHorizontalRotation, limited, Mathf::Clamp01(step));
        HorizontalRotation->SetLocalRotation(
            Quaternion::AngleAxis(_LimitedHorizontalRotation, Vector3::up()));
        // The sideways shift grows with the turn: at half the limit it is half of
        // LookingBackXOffset. A limit of 0 allows no turn, and the test avoids dividing by it.
        float shift = limit != 0.0f ? preset.LookingBackXOffset * _LimitedHorizontalRotation / limit : 0.0f;
        HorizontalRotation->SetLocalPosition({shift, 0.0f, 0.0f});
    } else {
        Quaternion yaw = Quaternion::AngleAxis(_TargetHorizontalRotation, Vector3::up());
        HorizontalRotation->SetLocalRotation(
            Quaternion::Lerp(HorizontalRotation->localRotation(), yaw, step));
    }
    Quaternion pitch = Quaternion::AngleAxis(_TargetVerticalRotation, Vector3::right());
    VerticalRotation->SetLocalRotation(Quaternion::Lerp(VerticalRotation->localRotation(), pitch, step));
}

void CameraController::PlaceRig(const CarController& car, float speedFactor) {
    const CameraPreset& preset = *ActivePreset();
    Vector3 position = TargetPoint();
    // Leads the car as it gets faster: with a multiplier of 2 at 50 m/s, the speed factor is 0.5
    // and the rig stands 1 m ahead of the target point.
    if (preset.VelocityMultiplier > 0.0f)
        position += car.transform()->forward() * (preset.VelocityMultiplier * speedFactor);
    transform()->SetPosition(position);
}

void CameraController::UpdateFieldOfView(const CarController& car, float speedFactor) {
    if (!MainCamera) return;
    const CameraPreset& preset = *ActivePreset();
    float boost = car.InBoost() ? car.CurrentAcceleration() : 0.0f;
    // For example, a standard view of 60, a boost view of 80 and an acceleration of 0.5 in boost
    // give 70; a speed factor of 0.5 with an offset of 10 adds 5, making 75.
    float target = Mathf::Lerp(preset.StandardFOV, preset.BoostFOV, Mathf::Clamp01(boost)) +
                   speedFactor * preset.SpeedFOVOffset;
    if (::crumple::GameController::SplitScreen()) target *= preset.SplitScreenFOVMultiplayer;
    MainCamera->fieldOfView = Mathf::Lerp(MainCamera->fieldOfView, target,
                                          Mathf::Clamp01(preset.ChangeFovSpeed * Time::deltaTime()));
}

// ---- obstacles, g-force, shake ---------------------------------------------------------------------

void CameraController::PlaceMountUnobstructed() {
    // Built from the stored pose and not from the mount's present position, so last frame's
    // g-force or obstacle shift is wiped out instead of adding up.
    CameraParentTransform->SetLocalPosition(LocalCameraPos + _CurrentShakeCameraPos);
}

bool CameraController::CheckObstacles() {
    const CameraPreset* preset = ActivePreset();
    if (!preset || !HasRig()) return false;
    if (!preset->CheckObstacles) {
        PlaceMountUnobstructed();
        return false;
    }
    // The mount may still be pulled in from the frame before. That does not shorten the test,
    // because only the direction is taken from it and the length comes from RayDistance.
    Vector3 origin = transform()->position();
    Vector3 toMount = CameraParentTransform->position() - origin;
    float distance = toMount.magnitude();
    if (distance <= MinObstacleDirection) {
        PlaceMountUnobstructed();
        return false;
    }
    Vector3 direction = toMount / distance;
    // The start is moved forward and the length shortened by the same amount, so the ray still
    // ends at RayDistance from the rig.
    int count = Physics::RaycastNonAlloc(origin + direction * ObstacleRayStart, direction,
                                         std::span(HitsBuffer), RayDistance - ObstacleRayStart, ObstacleMask);
    // Moving bodies such as cars never block the camera.
    const RaycastHit* nearest = nullptr;
    for (int i = 0; i < count; ++i) {
        const RaycastHit& hit = HitsBuffer[i];
        if (!hit.collider || hit.collider->isTrigger() || hit.rigidbody) continue;
        if (!nearest || hit.distance < nearest->distance) nearest = &hit;
    }
    if (!nearest) {
        PlaceMountUnobstructed();
        return false;
    }
    ObstacleHit = *nearest;
    // Steps back from the surface toward the rig: with the default gap of 0.1, a wall 3 m away
    // puts the mount at 2.9 m. MoveTowards stops at the rig if the wall is closer than the gap.
    CameraParentTransform->SetPosition(Vector3::MoveTowards(ObstacleHit.point, origin, DistanceToObstacle));
    return true;
}

void CameraController::FadeOccluders() {
    const CameraPreset* preset = ActivePreset();
    CarController* car = Car();
    if (!car || !MainCamera || !preset || preset->IsFirstPerson || FadeMask == 0) {
        // Bodies faded in earlier frames must become solid again when fading no longer applies,
        // for example after a change to the seat view.
        OccluderFade.RestoreAll();
        return;
    }
    // Sight lines from the camera to the car's middle, its two sides and its roof: a body across any of
    // them hides part of the car.
    Vector3 centre = TargetPoint();
    // Kept a little inside the outline: for a half width of 1 m the side lines end 0.8 m from the
    // middle.
    Vector3 side = car->transform()->right() * (car->Bounds().extents.x * FadeSightSpread);
    Vector3 roof = car->transform()->up() * car->Bounds().extents.y;
    const Vector3 targets[FadeSightLines] = {centre, centre - side, centre + side, centre + roof};
    Vector3 camera = MainCamera->transform()->position();
    // Each sight line can report at most FadeHitSlots hits, so 8 times 4 slots hold them all and
    // found cannot run past the end.
    std::array<GameObject*, FadeHitSlots * FadeSightLines> occluders{};
    int found = 0;
    for (Vector3 target : targets) {
        Vector3 toCamera = camera - target;
        float distance = toCamera.magnitude();
        if (distance <= MinObstacleDirection) continue;
        // Cast from the car to the camera over exactly the distance between them, so bodies behind
        // the camera are not counted.
        int count = Physics::RaycastNonAlloc(target, toCamera / distance, std::span(FadeHitsBuffer), distance,
                                             FadeMask);
        for (int i = 0; i < count; ++i) {
            const RaycastHit& hit = FadeHitsBuffer[i];
            // The reverse of the test in CheckObstacles: bodies with a rigidbody are faded here,
            // while static geometry moves the camera instead.
            if (!hit.collider || hit.collider->isTrigger() || !hit.rigidbody) continue;
            GameObject* body = hit.rigidbody->gameObject();
            // The car's own parts (a loose door, its trailer hitch) never fade.
            if (body == car->gameObject() ||
                TransformExtensions::CheckParent(body->transform(), car->transform()))
                continue;
            // One body may cross several sight lines or have several colliders, but is listed
            // once.
            if (std::find(occluders.begin(), occluders.begin() + found, body) == occluders.begin() + found)
                occluders[found++] = body;
        }
    }
    OccluderFade.Update(std::span(occluders.data(), found));
}

// Speeding up pulls the camera back, braking pushes it forward.
void CameraController::ApplyGForceOffset() {
    const CameraPreset* preset = ActivePreset();
    if (!preset || !preset->EnableGForceOffset || !HasRig()) return;
    float factor =
        _CarSpeedDelta > 0.0f ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier;
    // Shifts whatever position the mount has now, so it must run once after each fresh placement;
    // repeated calls without one would add up. A smoothed change of 0.05 with a multiplier of 2
    // moves the mount back 0.1 m, and -0.05 moves it forward by the same.
    Vector3 position = CameraParentTransform->localPosition();
    position.z -= _CarSpeedDelta * factor;
    CameraParentTransform->SetLocalPosition(position);
}

void CameraController::UpdateShake() {
    const CameraPreset* preset = ActivePreset();
    CarController* car = Car();
    if (!preset || !preset->EnableShake || !car) {
        _CurrentShakeCameraPos = Vector3::zero();
        return;
    }
    float speed = car->CurrentSpeed();
    float range = preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake;
    // With a start speed of 20 and a maximum of 60, driving at 40 gives 0.5, which halves both the
    // radius and the pace of the shake. An empty or negative range counts as full strength and
    // avoids a division by zero.
    float k = range > 0.0f ? Mathf::Clamp01((speed - preset->MinSpeedForStartShake) / range) : 1.0f;
    if (speed < preset->MinSpeedForStartShake) {
        // Back to rest at full speed.
        _TargetShakeCameraPos = Vector3::zero();
        // Below the start speed the clamped factor is 0, which would freeze the camera at its last
        // offset instead of letting it return.
        k = 1.0f;
    } else if ((_CurrentShakeCameraPos - _TargetShakeCameraPos).sqrMagnitude() < ShakeReachedSqrDistance) {
        Vector2 radius = preset->ShakeCameraRadius;
        _TargetShakeCameraPos = {k * _ShakeRandom.Range(-radius.x, radius.x),
                                 k * _ShakeRandom.Range(-radius.y, radius.y), 0.0f};
    }
    _CurrentShakeCameraPos = Vector3::MoveTowards(_CurrentShakeCameraPos, _TargetShakeCameraPos,
                                                  k * preset->ShakeSpeed * Time::deltaTime());
}

} // namespace crumple
