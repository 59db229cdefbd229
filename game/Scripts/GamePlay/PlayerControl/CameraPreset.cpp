/*
 * Turns a vehicle's size into a camera mount pose. Init copies the local poses of two marker
 * transforms into the preset and destroys the marker objects; the getters then blend between the
 * stored poses by a size fraction from 0 to 1. Init has to run before the getters, because they
 * read only the stored poses. A first-person preset stores no pose and answers with a zero offset
 * and identity rotation.
 */
#include "game/Scripts/GamePlay/PlayerControl/CameraPreset.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"

namespace crumple {
namespace {
// Destroys the marker's whole game object, not just its transform; an empty reference is skipped,
// so a preset may leave either marker unset.
void DestroyMarker(const Ref<Transform>& marker) {
    if (marker) Destroy(marker->gameObject());
}
} // namespace

void CameraPreset::Fields(FieldSet<CameraPreset>& f) {
    f.Add("PresetName", &CameraPreset::PresetName);
    f.Add("IsFirstPerson", &CameraPreset::IsFirstPerson);
    f.Add("CheckObstacles", &CameraPreset::CheckObstacles);
    f.Add("LookingBackLimitAngle", &CameraPreset::LookingBackLimitAngle);
    f.Add("LookingBackXOffset", &CameraPreset::LookingBackXOffset);
    f.Add("MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition);
    f.Add("MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition);
    f.Add("MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize);
    f.Add("MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize);
    f.Add("VelocityMultiplier", &CameraPreset::VelocityMultiplier);
    f.Add("EnableGForceOffset", &CameraPreset::EnableGForceOffset);
    f.Add("AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier);
    f.Add("BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier);
    f.Add("GForceLerp", &CameraPreset::GForceLerp);
    f.Add("EnableRotation", &CameraPreset::EnableRotation);
    f.Add("OnlyYRotation", &CameraPreset::OnlyYRotation);
    f.Add("MinVerticalAngle", &CameraPreset::MinVerticalAngle);
    f.Add("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle);
    f.Add("SetRotationSpeed", &CameraPreset::SetRotationSpeed);
    f.Add("AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier);
    f.Add("StandardFOV", &CameraPreset::StandardFOV);
    f.Add("BoostFOV", &CameraPreset::BoostFOV);
    f.Add("SpeedFOVOffset", &CameraPreset::SpeedFOVOffset);
    f.Add("ChangeFovSpeed", &CameraPreset::ChangeFovSpeed);
    f.Add("SplitScreenFOVMultiplayer", &CameraPreset::SplitScreenFOVMultiplayer);
    f.Add("EnableShake", &CameraPreset::EnableShake);
    f.Add("ShakeCameraRadius", &CameraPreset::ShakeCameraRadius);
    f.Add("ShakeSpeed", &CameraPreset::ShakeSpeed);
    f.Add("MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake);
    f.Add("MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake);
}

void CameraPreset::Init() {
    if (IsFirstPerson) {
        // A seat view takes no pose from the markers, so they are removed unread.
        DestroyMarker(MinCameraLocalPosition);
        DestroyMarker(MaxCameraLocalPosition);
        return;
    }
    if (MinCameraLocalPosition) {
        // The pose is relative to the marker's parent and must be copied before the marker is
        // destroyed.
        _MinLocalPosition = MinCameraLocalPosition->localPosition();
        _MinLocalRotation = MinCameraLocalPosition->localRotation();
        DestroyMarker(MinCameraLocalPosition);
    }
    if (MaxCameraLocalPosition) {
        _MaxLocalPosition = MaxCameraLocalPosition->localPosition();
        _MaxLocalRotation = MaxCameraLocalPosition->localRotation();
        DestroyMarker(MaxCameraLocalPosition);
    } else {
        // Without a large-vehicle marker both ends of the blend are equal, so the small pose
        // serves every size. This needs the small pose to have been read above.
        _MaxLocalPosition = _MinLocalPosition;
        _MaxLocalRotation = _MinLocalRotation;
    }
}

// Equal small and large sizes mean one pose: the small one (no division by zero).
float CameraPreset::SizeFraction(float targetSize) const {
    float range = MaxTargetVehicleSize - MinTargetVehicleSize;
    // The negated comparison also catches a reversed range or NaN and picks the small pose.
    if (!(range > 0.0f)) return 0.0f;
    // Clamping keeps the fraction within 0 to 1: with sizes 5 and 40, a target of 22.5 gives 17.5
    // / 35 = 0.5, while 60 is cut to 40 and gives 1.
    float s = Mathf::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
    return (s - MinTargetVehicleSize) / range;
}

Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
    if (IsFirstPerson) return Vector3::zero();
    return Vector3::Lerp(_MinLocalPosition, _MaxLocalPosition, SizeFraction(targetSize));
}

Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
    if (IsFirstPerson) return Quaternion::identity();
    return Quaternion::Lerp(_MinLocalRotation, _MaxLocalRotation, SizeFraction(targetSize));
}

} // namespace crumple
