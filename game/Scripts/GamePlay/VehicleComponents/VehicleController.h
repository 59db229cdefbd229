#pragma once
// Base component of every vehicle (car, truck, trailer, motorbike), on the vehicle's root object next to its
// rigid body. Owns what all vehicles share: the body and its centre of mass, the wheels, the measured bounds,
// the trigger box AI drivers detect, the per-step kinematic state, a throttled visibility test, the
// collision events and the reset and restore operations.
#include "engine/core/Action.h"
#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Behaviour.h"
#include <string>
#include <vector>

namespace crumple {

class Collision;
class MeshRenderer;
class Rigidbody;
class Wheel;
class VehicleSFX;
template <typename T> class FieldSet;

class VehicleController : public Behaviour {
    CRUMPLE_COMPONENT(VehicleController)
public:
    VehicleController() = default;
    VehicleController(const VehicleController& other) = default;

    // Authored.
    bool ShowBoundsGizmo = false; // editor aid only
    std::string VehicleName;
    std::vector<Ref<Wheel>> Wheels;
    // Centre-of-mass marker: its local position becomes the body's centre of mass at creation.
    Ref<Transform> COM;
    // Renderers whose visibility decides VehicleIsVisible; when empty, the largest renderer is used.
    std::vector<Ref<MeshRenderer>> BaseViews;
    // Point the camera uses for the in-car view.
    Ref<Transform> FirstPersonCameraPos;

    Action<VehicleController*, const Collision&> CollisionAction;
    Action<VehicleController*, const Collision&> CollisionStayAction;
    Action<> BeforeResetVehicleAction;
    Action<> AfterResetVehicleAction;

    // Run-time state.
    Rigidbody* RB() const;
    // Union of the renderers' boxes: centre in the vehicle's local frame, extents in world units.
    crumple::Bounds Bounds() const { return _Bounds; }
    // Largest full edge of Bounds.
    float Size() const { return _Size; }
    bool IsPlayerVehicle() const { return _IsPlayerVehicle; }
    // Written by the player binding only.
    void SetIsPlayerVehicle(bool value) { _IsPlayerVehicle = value; }
    bool IsLocalVehicle() const { return _IsLocalVehicle; }
    bool VehicleIsGrounded() const { return _VehicleIsGrounded; }
    // Metres per second.
    float CurrentSpeed() const { return _CurrentSpeed; }
    // Degrees, -180..180, of the horizontal velocity from the forward axis; positive towards the right.
    float VelocityAngle() const { return _VelocityAngle; }
    float PrevVelocityAngle() const { return _PrevVelocityAngle; }
    // Speed in km/h or mph, as the game settings' measurement system says.
    float SpeedInHour() const;
    // 0 below 1 m/s, +1 forwards, -1 backwards (90 degrees and more).
    int VehicleDirection() const;
    // Recomputed at most every 0.5 s of game time.
    bool VehicleIsVisible();
    // The vehicle's sound component (cached), or none.
    ::crumple::VehicleSFX* VehicleSFX();

    // Overridable steps: overrides of Awake, FixedUpdate and ResetVehicle run the base first.
    void Awake() override;
    void FixedUpdate() override;
    void Update() override {}
    void LateUpdate() override {}
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override {}
    void OnTriggerExit(Collider& other) override {}
    // Puts the vehicle back on its wheels where it stands: 2 m up, heading kept, motion stopped. Never into
    // or onto another body: when that spot is taken it goes to the nearest free one beside it, and when all
    // are taken the reset waits (tried again every physics step).
    virtual void ResetVehicle();
    bool ResetPending() const { return _ResetPending; }
    // An upright pose for the vehicle `lift` m above `position` (heading `rotation`) with nothing but the
    // vehicle itself in the box it fills or under it down to `position`, nor a body under it: that pose,
    // else the nearest free one beside or ahead or behind it with ground below. False when none is free.
    bool FindFreeResetPose(Vector3 position, Quaternion rotation, float lift, Vector3& found);
    // Repairs the vehicle through its damage controller.
    virtual void RestoreVehicle();

    void OnCollisionStay(const Collision& collision) final;

    static constexpr float VisibilityCheckInterval = 0.5f;
    static constexpr float ResetLiftHeight = 2.0f;
    static constexpr const char* AiDetectionColliderName = "Collider for AI detection";

    static void Fields(FieldSet<VehicleController>& f);

private:
    void ApplyCenterOfMass();
    void MeasureBounds();
    void CreateAiDetectionCollider();
    void UpdateVelocityAngle();
    void UpdateGrounded();
    bool ResetPoseIsFree(Vector3 position, Quaternion rotation, float lift);

    Ref<Rigidbody> _RB;
    crumple::Bounds _Bounds;
    float _Size = 0.0f;
    bool _IsPlayerVehicle = false;
    bool _IsLocalVehicle = true;
    Ref<::crumple::VehicleSFX> _VehicleSFX;
    float LastCheckVisibleTime = 0.0f;
    bool _VehicleIsVisible = false;
    bool _VehicleIsGrounded = false;
    float _CurrentSpeed = 0.0f;
    float _VelocityAngle = 0.0f;
    float _PrevVelocityAngle = 0.0f;
    bool _ResetPending = false;
};

} // namespace crumple
