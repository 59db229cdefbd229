/*
 * Each physics step reads the collider's pose and ground hit into slip, surface and suspension
 * values, then writes friction stiffness and brake torque back to the collider and an anti-roll
 * force to the body. Commands from the vehicle either go straight to the collider or, for brakes,
 * store a request that the next step eases in. The late frame reads the pose again and places the
 * visual wheel from it. Death stops both loops and turns the view into a loose body; restoring
 * undoes this. Awake must capture the tyre's stiffness and the view's pose first, because later
 * steps overwrite them.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// Smoothing of the measured slip: the average of the last value and the new one.
constexpr float SlipSmoothing = 0.5f;
// Side grip at and beyond twice the forward grip peak, as a share of the full grip.
constexpr float MinSidewaysStiffnessShare = 0.3f;
// The falloff is one unit of normalised slip wide, so this also fixes its start: with 2 it begins
// at 1, with 3 it would begin at 2.
constexpr float SidewaysStiffnessFalloffEnd = 2.0f;
// Travel at which an independently sprung wheel is drawn upright; at 0.5 the camber runs from
// minus half to plus half of MaxSuspensionWheelAngle.
constexpr float CamberCentre = 0.5f;
constexpr float DependentCamberShare = 0.5f;
} // namespace

// ---- creation --------------------------------------------------------------------------------------

void Wheel::Awake() {
    MoveableDO::Awake();
    _Vehicle = GetComponentInParent<VehicleController>();
    if (!_Vehicle) {
        Log::Error("[Wheel] Parents without CarController");
        Destroy(this);
        return;
    }
    // Without a collider the wheel stays as a disabled component, so commands and queries can
    // still be called on it and check for the collider themselves.
    _WheelCollider = GetComponent<crumple::WheelCollider>();
    if (!_WheelCollider) {
        Log::Error("[{0}] Wheel without WheelCollider", name());
        SetEnabled(false);
        return;
    }
    ConfigureSubsteps();
    // Read once, before the first physics step, because ApplyStiffness overwrites the collider's
    // own values. Reading them back later would compound the ground factor: a tyre of 2 on ground
    // of 0.5 must stay at 1, not fall to 0.5 and then 0.25.
    _TyreForwardStiffness = _WheelCollider->forwardFriction().stiffness;
    _TyreSidewaysStiffness = _WheelCollider->sidewaysFriction().stiffness;
    _LocalPositionOnAwake = InitialPos = transform()->localPosition();
    InitDamageObject();
    RecordViewChilds();
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
    _ResetSubscription = _Vehicle->AfterResetVehicleAction.Add([this] { OnResetAction(); }, this);
    // The pose comes first because the travel is computed from _LocalPosition. Starting from the
    // real travel keeps the first grounded step from reporting a jump from 0.
    ReadWorldPose();
    _SuspensionPos = _PrevSuspensionPos =
        SuspensionTravel(_LocalPosition.y, _WheelCollider->center().y, _WheelCollider->suspensionDistance());
}

void Wheel::ConfigureSubsteps() {
    _WheelCollider->ConfigureVehicleSubsteps(SubstepSpeedThreshold, SubstepsBelowThreshold,
                                             SubstepsAboveThreshold);
}

// Must run while the view still hangs on the vehicle: the parent and child rotations stored here
// are what RestoreObject and AttachView go back to. Only direct children are recorded, and
// clearing first keeps a repeated call from listing them twice.
void Wheel::RecordViewChilds() {
    if (!WheelView) {
        Log::Error("[{0}] Wheel without WheelView", name());
        return;
    }
    _ViewChilds.clear();
    InitialChildRotations.clear();
    for (Transform* child : WheelView->children()) {
        _ViewChilds.emplace_back(child);
        InitialChildRotations[child->GetInstanceID()] = child->localRotation();
    }
    _InitialParent = WheelView->parent();
}

void Wheel::OnDestroy() {
    // The vehicle may outlive its wheel: it must not call back into a destroyed one.
    if (_Vehicle) _Vehicle->AfterResetVehicleAction.Remove(_ResetSubscription);
    MoveableDO::OnDestroy();
}

// ---- commands and queries --------------------------------------------------------------------------

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    // The force flag lets torque reach a wheel that is not a drive wheel; without it the call is
    // ignored there and the collider keeps its last torque.
    if (!(DriveWheel || forceSetTroque) || !_WheelCollider) return;
    _WheelCollider->SetMotorTorque(motorTorque);
}

void Wheel::SetDriveCoupling(bool coupled, float speedLimitRPM, float inertia) {
    if (!DriveWheel || !_WheelCollider) return;
    _WheelCollider->SetDriveInertia(coupled ? inertia : 0.0f);
    if (coupled)
        _WheelCollider->SetMotorSpeedLimit(speedLimitRPM);
    else
        _WheelCollider->ClearMotorSpeedLimit();
}

void Wheel::SetSteerAngle(float steerAngle) {
    if (!IsSteeringWheel() || !_WheelCollider) return;
    // The sign of SteerPercent carries through: -0.3 with a car angle of 30 degrees steers this
    // wheel to -9.
    _WheelCollider->SetSteerAngle(SteerPercent * steerAngle);
}

// Shares one stored request with SetBrakeTorque, so the last of the two calls before a physics
// step decides. Passing false, or calling it on a wheel without a hand brake, sets the request to
// 0 and drops a pedal request made earlier.
void Wheel::SetHandBrake(bool handBrake) {
    _CurrentBrakeTorque = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f;
}

// The fraction is not clamped here, so the caller must keep it within 0..1.
void Wheel::SetBrakeTorque(float brakeTorque) {
    _CurrentBrakeTorque = MaxBrakeTorque * brakeTorque;
}

float Wheel::RPM() const {
    return _WheelCollider ? _WheelCollider->rpm() : 0.0f;
}
float Wheel::Radius() const {
    return _WheelCollider ? _WheelCollider->radius() : 0.0f;
}

bool Wheel::IsGrounded() const {
    return !IsDead() && _WheelCollider && _WheelCollider->isGrounded();
}

bool Wheel::IsSteeringWheel() const {
    return !Mathf::Approximately(SteerPercent, 0.0f);
}

// Sliding is judged against the asymptote of the friction curve, while the normalised slips divide
// by its peak. With a peak at 0.4 and an asymptote at 0.8, a slip of 0.6 normalises to 1.5 and
// still does not count as slipping.
bool Wheel::HasForwardSlip() const {
    return _WheelCollider && _CurrentForwardSlip > _WheelCollider->forwardFriction().asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
    return _WheelCollider && _CurrentSidewaysSlip > _WheelCollider->sidewaysFriction().asymptoteSlip;
}

float Wheel::CurrentMaxSlip() const {
    return std::max(_CurrentForwardSlip, _CurrentSidewaysSlip);
}

GroundConfigPtr Wheel::DefaultGroundConfig() const {
    return GroundDetection::GetDefaultGroundConfig();
}

// Stiffness is copied only when the record changes, so editing the current record in place has no
// effect until the wheel meets another surface. An empty record keeps the last stiffness.
void Wheel::SetCurrentGroundConfig(GroundConfigPtr config) {
    if (config == _CurrentGroundConfig) return;
    _CurrentGroundConfig = std::move(config);
    if (_CurrentGroundConfig) _GroundStiffness = _CurrentGroundConfig->WheelStiffness;
}

crumple::WheelCollider* Wheel::WheelCollider() const {
    return _WheelCollider.get();
}

VehicleController* Wheel::Vehicle() const {
    return _Vehicle.get();
}

float Wheel::SidewaysStiffness(float groundStiffness, float forwardSlipNormalized) {
    float k = Mathf::Clamp01(SidewaysStiffnessFalloffEnd - forwardSlipNormalized);
    return groundStiffness * (MinSidewaysStiffnessShare + (1.0f - MinSidewaysStiffnessShare) * k);
}

// The lowest point is the collider centre minus the suspension distance. With centre 0, distance
// 0.2 and a wheel at -0.15 the travel is 0.05 / 0.2 = 0.25. A distance of zero returns 0 instead
// of dividing by it.
float Wheel::SuspensionTravel(float localY, float colliderCenterY, float suspensionDistance) {
    if (suspensionDistance == 0.0f) return 0.0f;
    return Mathf::Clamp01((localY - (colliderCenterY - suspensionDistance)) / suspensionDistance);
}

// The more compressed wheel is pushed along up and the less compressed one the other way. A mass
// of 1000, travels of 0.6 and 0.4 and a bar of 2 give 1000 * 0.2 * 2 * 3 = 1200.
Vector3 Wheel::AntiRollForce(Vector3 up, float bodyMass, float ownTravel, float partnerTravel,
                             float antiRollBar) {
    return up * bodyMass * (ownTravel - partnerTravel) * antiRollBar * AntiRollForceFactor;
}

// ---- physics step ----------------------------------------------------------------------------------

void Wheel::FixedUpdate() {
    MoveableDO::FixedUpdate();
    // RestoreObject enables the component without looking for a collider, so a wheel that Awake
    // disabled can still arrive here.
    if (!_WheelCollider) return;
    ReadWorldPose();
    // Stays 0 in the air, so an airborne tyre cools.
    float targetTemperature = 0.0f;
    if (_WheelCollider->GetGroundHit(Hit))
        UpdateGroundHit(targetTemperature);
    else
        ClearGroundState();
    UpdateTemperature(targetTemperature);
    // Must follow the ground update, as it uses the surface stiffness and forward slip found in
    // this step.
    ApplyStiffness();
    ApplyBrake();
    ApplyAntiRoll();
}

// Needs a collider; the callers check for it.
void Wheel::ReadWorldPose() {
    _WheelCollider->GetWorldPose(_Position, _Rotation);
    _LocalPosition = transform()->InverseTransformPoint(_Position);
}

void Wheel::UpdateGroundHit(float& targetTemperature) {
    // Signs are dropped, so slip has a size but no direction. Each step halves the gap to the
    // measured value: a steady slip of 1 reads 0.5, 0.75, then 0.875.
    _CurrentForwardSlip = (_CurrentForwardSlip + std::fabs(Hit.forwardSlip)) * SlipSmoothing;
    _CurrentSidewaysSlip = (_CurrentSidewaysSlip + std::fabs(Hit.sidewaysSlip)) * SlipSmoothing;
    _HitPoint = Hit.point;
    _ForwardSlipNormalized = _CurrentForwardSlip / _WheelCollider->forwardFriction().extremumSlip;
    _SidewaysSlipNormalized = _CurrentSidewaysSlip / _WheelCollider->sidewaysFriction().extremumSlip;
    _SlipNormalized = std::max(_ForwardSlipNormalized, _SidewaysSlipNormalized);
    UpdateSurface();
    targetTemperature = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
    UpdateSuspension();
}

// The contact point is passed along, so one ground object can answer with different surfaces in
// different places. Objects that are no ground entity count as the default ground.
void Wheel::UpdateSurface() {
    GameObject* ground = Hit.collider ? Hit.collider->gameObject() : nullptr;
    IGroundEntity* entity = ground ? GroundDetection::GetGroundEntity(ground) : nullptr;
    SetCurrentGroundConfig(entity ? entity->GetGroundConfig(Hit.point)
                                  : GroundDetection::GetDefaultGroundConfig());
}

// The old travel is saved before the new one is computed, otherwise the difference would be 0. The
// difference is per physics step, not per second, and positive while the spring compresses.
void Wheel::UpdateSuspension() {
    _PrevSuspensionPos = _SuspensionPos;
    _SuspensionPos =
        SuspensionTravel(_LocalPosition.y, _WheelCollider->center().y, _WheelCollider->suspensionDistance());
    _SuspensionPosDiff = _SuspensionPos - _PrevSuspensionPos;
}

void Wheel::ClearGroundState() {
    ClearSlips();
    _ForwardSlipNormalized = _SidewaysSlipNormalized = 0.0f;
    // Travel counts as fully extended in the air with no change reported, so the landing step
    // shows the whole compression as one difference.
    _SuspensionPos = _PrevSuspensionPos = _SuspensionPosDiff = 0.0f;
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
}

void Wheel::ClearSlips() {
    _CurrentForwardSlip = _CurrentSidewaysSlip = 0.0f;
    _SlipNormalized = 0.0f;
}

// At 0.1 per second a tyre needs ten seconds of sliding to go from 0 to 1, and as long to cool
// down again.
void Wheel::UpdateTemperature(float targetTemperature) {
    _WheelTemperature =
        Mathf::MoveTowards(_WheelTemperature, targetTemperature, TemperatureChangeSpeed * Time::deltaTime());
}

// The curves are read, changed in stiffness alone and written back, so their slip points survive.
// Forward grip depends on the surface only; sideways grip also falls as the wheel spins or locks.
void Wheel::ApplyStiffness() {
    WheelFrictionCurve forward = _WheelCollider->forwardFriction();
    forward.stiffness = _TyreForwardStiffness * _GroundStiffness;
    _WheelCollider->SetForwardFriction(forward);
    WheelFrictionCurve sideways = _WheelCollider->sidewaysFriction();
    sideways.stiffness = _TyreSidewaysStiffness * SidewaysStiffness(_GroundStiffness, _ForwardSlipNormalized);
    _WheelCollider->SetSidewaysFriction(sideways);
}

void Wheel::ApplyBrake() {
    float applied = _WheelCollider->brakeTorque();
    // Only a rising brake is eased; a lower request applies at once. With a 0.02 s step the share
    // is 0.04, so a request of 1000 gives 40, then 78.4, and so on.
    if (_CurrentBrakeTorque > applied) {
        float share = Mathf::Clamp01(_BrakeSpeed * Time::deltaTime());
        _WheelCollider->SetBrakeTorque(applied + (_CurrentBrakeTorque - applied) * share);
        return;
    }
    _WheelCollider->SetBrakeTorque(_CurrentBrakeTorque);
}

// Pushes this wheel only; the partner adds the opposing force when it names this wheel in turn. An
// airborne partner reports travel 0, so the grounded side then feels its full compression as the
// difference.
void Wheel::ApplyAntiRoll() {
    if (!AntiRollWheel || !IsGrounded()) return;
    Rigidbody* body = _WheelCollider->attachedRigidbody();
    Vector3 force = AntiRollForce(transform()->up(), body->mass(), _SuspensionPos,
                                  AntiRollWheel->SuspensionPos(), AntiRollBar);
    body->AddForceAtPosition(force, transform()->position());
}

// ---- late frame: the visual wheel ------------------------------------------------------------------

void Wheel::LateUpdate() {
    MoveableDO::LateUpdate();
    // An unseen vehicle skips all of this, spin included, so the angle picks up where it stopped
    // once the vehicle is visible again.
    if (!_WheelCollider || !WheelView || !_Vehicle || !_Vehicle->VehicleIsVisible()) return;
    ReadWorldPose();
    Vector3 viewPosition = WheelView->localPosition();
    // Covers 30 % of the remaining gap per frame: 10 cm becomes 7, then 4.9. _LocalPosition is in
    // the wheel object's frame, so the view's parent must share that frame.
    viewPosition += (_LocalPosition - viewPosition) * ViewFollowFactor;
    WheelView->SetLocalPosition(viewPosition);
    AddRotateAngle();
    Quaternion camberAndSteer = Quaternion::AngleAxis(CamberAngle(), Vector3::forward()) *
                                Quaternion::AngleAxis(_WheelCollider->steerAngle(), Vector3::up());
    // Spin is applied first, around the wheel's own axle, then steer, then camber. With the spin
    // outermost, a steered or cambered wheel would wobble as it turns.
    WheelView->SetLocalRotation(camberAndSteer *
                                Quaternion::AngleAxis(_CurrentRotateAngle, Vector3::right()));
    if (!WheelHub) return;
    WheelHub->SetLocalPosition(viewPosition);
    WheelHub->SetLocalRotation(camberAndSteer);
}

// At 600 rpm a frame of 0.02 s adds 12 * 6.28, about 75 degrees.
void Wheel::AddRotateAngle() {
    _CurrentRotateAngle += _WheelCollider->rpm() * Time::deltaTime() * RpmToDegrees;
}

// Without a partner a dependent wheel is treated as an independent one, whose angle is mirrored by
// side: at full travel and a maximum of 10 it is 5 degrees on the right and -5 on the left.
float Wheel::CamberAngle() const {
    const float localX = transform()->localPosition().x;
    if (!DependentSuspension || !AntiRollWheel) {
        float angle = (_SuspensionPos - CamberCentre) * MaxSuspensionWheelAngle;
        return localX < 0.0f ? -angle : angle;
    }
    const float partnerPos = AntiRollWheel->SuspensionPos();
    const bool leftOfPartner = localX < AntiRollWheel->transform()->localPosition().x;
    // The order of subtraction flips with the side, so both wheels of the axle get the same angle.
    // With 0.3 on the left, 0.5 on the right and a maximum of 10, each side gets 0.5 * 10 * 0.2 =
    // 1 degree.
    const float difference = leftOfPartner ? partnerPos - _SuspensionPos : _SuspensionPos - partnerPos;
    return DependentCamberShare * MaxSuspensionWheelAngle * difference;
}

// ---- damage ----------------------------------------------------------------------------------------

void Wheel::SetDamage(float damage) {
    // Clamped before the base class takes the damage, so the bend follows from the state before
    // this hit.
    float clamped = GetClampedDamage(damage);
    MoveableDO::SetDamage(damage);
    // Guards the division below. With 100 health and a maximum of 5 degrees, 30 damage bends each
    // part by 1.5; further hits add to the rotation already there.
    if (InitHealth() <= 0.0f) return;
    // Bends even a dead wheel's parts further.
    Quaternion bend = Quaternion::AngleAxis(MaxVisualDamageAngle * clamped / InitHealth(), Vector3::up());
    for (const Ref<Transform>& child : _ViewChilds)
        if (child) child->SetLocalRotation(child->localRotation() * bend);
}

// The component is disabled so that LateUpdate no longer pulls the view back to the axle once it
// is loose. The hit is emptied so that GetHit does not keep reporting the last contact.
void Wheel::DoDeath() {
    MoveableDO::DoDeath();
    ClearSlips();
    Hit = WheelHit{};
    SetEnabled(false);
    if (_WheelCollider) _WheelCollider->SetEnabled(false);
    DetachView();
}

crumple::MeshCollider* Wheel::ViewMeshCollider() const {
    return WheelView ? WheelView->gameObject()->GetComponentInChildren<MeshCollider>(true) : nullptr;
}

// Authored data cannot carry a collision mesh: a mesh collider without one takes the mesh its object shows.
void Wheel::GiveMeshOfItsObject(MeshCollider& collider) {
    if (collider.hasMesh()) return;
    auto* filter = collider.gameObject()->GetComponent<crumple::MeshFilter>();
    if (!filter || !filter->sharedMesh()) return;
    // The mesh holds unsigned indices and the collider takes signed ones, hence the copy.
    const std::vector<uint32_t> indices = filter->sharedMesh()->triangles();
    collider.SetMesh(filter->sharedMesh()->vertices(), std::vector<int>(indices.begin(), indices.end()));
}

void Wheel::DetachView() {
    if (!WheelView) return;
    // Taken before the view leaves the vehicle: the loose wheel carries on at the speed it was moving.
    Rigidbody* vehicleBody = _WheelCollider ? _WheelCollider->attachedRigidbody() : nullptr;
    Vector3 velocity = vehicleBody ? vehicleBody->GetPointVelocity(WheelView->position()) : Vector3::zero();
    // Keeps the world pose, so the wheel comes loose exactly where it was last drawn.
    WheelView->SetParent(nullptr, true);
    if (MeshCollider* collider = ViewMeshCollider()) {
        // The mesh goes in before the collider is enabled, so it starts with a shape.
        GiveMeshOfItsObject(*collider);
        collider->SetEnabled(true);
    }
    // The loose wheel falls and rolls on its own, as heavy as the wheel it was.
    auto* body = WheelView->gameObject()->GetComponent<Rigidbody>();
    if (!body) body = WheelView->gameObject()->AddComponent<Rigidbody>();
    body->SetMass(_WheelCollider ? _WheelCollider->mass() : 1.0f);
    body->SetVelocity(velocity);
    // It starts inside its own wheel arch: against the car's colliders it would be shot out of the body.
    if (vehicleBody) Physics::IgnoreCollision(*body, *vehicleBody);
}

void Wheel::RestoreObject() {
    MoveableDO::RestoreObject();
    // Puts back the recorded rotations rather than undoing each bend, so the number of hits does
    // not matter. Children destroyed in the meantime are skipped.
    for (const Ref<Transform>& child : _ViewChilds) {
        if (!child) continue;
        auto initial = InitialChildRotations.find(child->GetInstanceID());
        if (initial != InitialChildRotations.end()) child->SetLocalRotation(initial->second);
    }
    SetEnabled(true);
    if (_WheelCollider) {
        _WheelCollider->SetEnabled(true);
        ConfigureSubsteps();
    }
    AttachView();
}

void Wheel::AttachView() {
    if (!WheelView) return;
    // The loose body goes first, so the view never sits as a second body inside the vehicle's.
    if (MeshCollider* collider = ViewMeshCollider()) collider->SetEnabled(false);
    // Removed immediately, because a deferred destroy would leave the body in place while
    // SetParent below runs.
    if (auto* body = WheelView->gameObject()->GetComponent<Rigidbody>()) DestroyImmediate(body);
    // World pose kept: the late frame eases it back into place.
    WheelView->SetParent(_InitialParent.get(), true);
}

// Called through the subscription made in Awake. Temperature and the brake request carry over a
// vehicle reset.
void Wheel::OnResetAction() {
    ClearSlips();
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
}

// ---- authoring -------------------------------------------------------------------------------------

void Wheel::Fields(FieldSet<Wheel>& f) {
    // StopEmitFX and private tuning such as _BrakeSpeed are not listed, so they start from their
    // defaults in code.
    f.Base<MoveableDO>();
    f.Add("SteerPercent", &Wheel::SteerPercent);
    f.Add("DriveWheel", &Wheel::DriveWheel);
    f.Add("MaxBrakeTorque", &Wheel::MaxBrakeTorque, {0, 1e6}); // N·m
    f.Add("HandBrakeWheel", &Wheel::HandBrakeWheel);
    f.Add("WheelView", &Wheel::WheelView);
    f.Add("WheelHub", &Wheel::WheelHub);
    f.Add("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle);
    f.Add("AntiRollBar", &Wheel::AntiRollBar, {0, 1e7}); // N per unit of travel difference
    f.Add("AntiRollWheel", &Wheel::AntiRollWheel);
    f.Add("MaxSuspensionWheelAngle", &Wheel::MaxSuspensionWheelAngle);
    f.Add("DependentSuspension", &Wheel::DependentSuspension);
}

CRUMPLE_REGISTER_COMPONENT(Wheel)

} // namespace crumple
