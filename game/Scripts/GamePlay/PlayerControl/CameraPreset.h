#pragma once
// One camera view of the chase camera (close chase, far chase, seat, high view ...): where the camera mount
// sits for small and large vehicles, and how the rig turns, shakes and widens its view.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/FieldSet.h"
#include "engine/scene/Transform.h"
#include <string>

namespace crumple {

class CameraPreset {
public:
    std::string PresetName;
    bool IsFirstPerson = false; // seat view at the car's first-person camera point
    bool CheckObstacles = false;
    float LookingBackLimitAngle = 170.0f; // first person: largest head yaw, degrees
    float LookingBackXOffset = 0.15f;     // first person: sideways head shift at the largest yaw, m
    // Markers (siblings of the camera mount) giving the mount pose for small and large vehicles; read once
    // by Init, then destroyed.
    Ref<Transform> MinCameraLocalPosition;
    Ref<Transform> MaxCameraLocalPosition;
    float MinTargetVehicleSize = 5.0f;
    float MaxTargetVehicleSize = 40.0f;
    float VelocityMultiplier = 0.0f; // forward lead of the rig at full speed factor, m
    bool EnableGForceOffset = false;
    float AccelerationGForceMultiplier = 20.0f;
    float BrakeGForceMultiplier = 10.0f;
    float GForceLerp = 0.01f; // smoothing fraction per physics step of the speed change
    bool EnableRotation = false;
    bool OnlyYRotation = false;
    float MinVerticalAngle = -15.0f;
    float MaxVerticalAngle = 40.0f;
    float SetRotationSpeed = 5.0f; // fraction per second
    float AdditionalRotationMultiplier = 0.5f;
    float StandardFOV = 60.0f;
    float BoostFOV = 75.0f;
    float SpeedFOVOffset = 30.0f;
    float ChangeFovSpeed = 5.0f;
    float SplitScreenFOVMultiplayer = 0.66f;
    bool EnableShake = true;
    Vector2 ShakeCameraRadius{0.08f, 0.08f}; // m
    float ShakeSpeed = 1.0f;                 // m/s at full factor
    float MinSpeedForStartShake = 15.0f;     // m/s
    float MaxSpeedForMaxShake = 60.0f;       // m/s

    static void Fields(FieldSet<CameraPreset>& f);

    // Reads the markers into the min and max poses and destroys them.
    void Init();
    Vector3 GetLocalPosition(float targetSize) const;
    Quaternion GetLocalRotation(float targetSize) const;

    Vector3 GetMinLocalPosition() const { return _MinLocalPosition; }
    Vector3 GetMaxLocalPosition() const { return _MaxLocalPosition; }
    Quaternion GetMinLocalRotation() const { return _MinLocalRotation; }
    Quaternion GetMaxLocalRotation() const { return _MaxLocalRotation; }

private:
    // Where `targetSize` lies between the small and the large vehicle size, unclamped.
    float SizeFraction(float targetSize) const;

    Vector3 _MinLocalPosition;
    Vector3 _MaxLocalPosition;
    Quaternion _MinLocalRotation = Quaternion::identity();
    Quaternion _MaxLocalRotation = Quaternion::identity();
};

} // namespace crumple
