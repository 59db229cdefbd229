/*
 * Measures a vehicle once at creation, then samples its motion every physics step and can set it
 * upright again. Awake applies the centre of mass and measures the bounds, which size both the AI
 * trigger box and the boxes tested by the reset search. FixedUpdate first retries a reset that
 * found no room, then stores speed, travel angle and ground contact; the query methods read those
 * stored values instead of asking the body. Collision callbacks and the moments around a reset are
 * passed on through actions, so effects can react without the vehicle knowing them.
 */
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleSFX.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/C.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"
#include <algorithm>

namespace crumple {
namespace {
// Horizontal speeds at or below 0.1 m/s have no meaningful direction.
constexpr float MinSqrHorizontalSpeed = 0.01f;
constexpr float MinDirectionSpeed = 1.0f;
constexpr float BackwardsAngle = 90.0f;
// Room kept around a reset vehicle's bounds (m), and how far below a side spot the ground may lie.
constexpr float ResetClearance = 0.15f;
constexpr float ResetGroundReach = 4.0f;
} // namespace

// Null before Awake has run and on an object without a Rigidbody, so callers test the result.
Rigidbody* VehicleController::RB() const {
    return _RB.get();
}

// ---- creation --------------------------------------------------------------------------------------

void VehicleController::Awake() {
    Behaviour::Awake();
    _RB = GetComponent<Rigidbody>();
    ApplyCenterOfMass();
    // Bounds are measured in the vehicle's own axes.
    Quaternion rotation = transform()->rotation();
    // With the rotation left on, axis-aligned boxes would come out too large: a car 2 m by 4 m
    // standing at 45 degrees would measure about 4.24 m both ways. The trigger box is built from
    // the result, so MeasureBounds has to run before CreateAiDetectionCollider.
    transform()->SetRotation(Quaternion::identity());
    MeasureBounds();
    CreateAiDetectionCollider();
    transform()->SetRotation(rotation);
}

// A missing body or marker is logged and the body keeps the centre of mass it already has.
void VehicleController::ApplyCenterOfMass() {
    if (!_RB) {
        Log::Error("[{0}] VehicleController without Rigidbody", name());
        return;
    }
    if (!COM) {
        Log::Error("[{0}] VehicleController without COM", name());
        return;
    }
    // The value is relative to the marker's parent, so the marker has to sit directly under the
    // vehicle's root to mean the same point in the body's frame.
    _RB->SetCenterOfMass(COM->localPosition());
}

void VehicleController::MeasureBounds() {
    const bool hasBaseViews = !BaseViews.empty();
    std::vector<MeshRenderer*> renderers = GetComponentsInChildren<MeshRenderer>();
    // Without renderers the bounds and size keep their initial values, and an empty BaseViews
    // stays empty, which makes VehicleIsVisible answer false.
    if (renderers.empty()) {
        Log::Error("[{0}] VehicleController without MeshRenderer", name());
        return;
    }
    crumple::Bounds unionBox = renderers.front()->bounds();
    MeshRenderer* largest = renderers.front();
    float largestSqrSize = largest->bounds().size().sqrMagnitude();
    for (MeshRenderer* renderer : renderers) {
        crumple::Bounds box = renderer->bounds();
        unionBox.Encapsulate(box);
        // Authored views are kept as they are; the search for the largest renderer only serves to
        // fill an empty list, while the union is needed either way.
        if (hasBaseViews) continue;
        float sqrSize = box.size().sqrMagnitude();
        // Compares squared diagonals, which order the boxes just as the lengths would; on a tie
        // the earlier renderer stays.
        if (sqrSize > largestSqrSize) {
            largest = renderer;
            largestSqrSize = sqrSize;
        }
    }
    _Bounds.center = transform()->InverseTransformPoint(unionBox.center);
    _Bounds.extents = unionBox.extents;
    Vector3 size = _Bounds.size();
    _Size = std::max({size.x, size.y, size.z});
    if (!hasBaseViews) BaseViews = {Ref<MeshRenderer>(largest)};
}

void VehicleController::CreateAiDetectionCollider() {
    GameObject* detector = gameObject()->scene()->CreateGameObject(AiDetectionColliderName, transform());
    detector->transform()->SetLocalPosition(Vector3::zero());
    detector->transform()->SetLocalRotation(Quaternion::identity());
    detector->SetLayer(B::GameSettings().LayerForAiDetection);
    auto* box = detector->AddComponent<BoxCollider>();
    // As a trigger the box gives no contact response, and the reset queries below ignore triggers,
    // so another vehicle's detection box does not block a spot.
    box->SetIsTrigger(true);
    box->SetSize(_Bounds.size());
    box->SetCenter(_Bounds.center);
}

// ---- physics step ----------------------------------------------------------------------------------

void VehicleController::FixedUpdate() {
    Behaviour::FixedUpdate();
    // Runs before the sampling, so after a successful retry the values below describe the vehicle
    // at rest in its new pose.
    if (_ResetPending) ResetVehicle();
    if (!_RB) return;
    _CurrentSpeed = _RB->velocity().magnitude();
    UpdateVelocityAngle();
    UpdateGrounded();
}

void VehicleController::UpdateVelocityAngle() {
    // Saved before the overwrite, so the two fields hold the angles of consecutive steps.
    _PrevVelocityAngle = _VelocityAngle;
    // In the vehicle's frame z is forward and x is right: a local velocity of (5, 0, 5) gives 45
    // degrees, and (5, 0, -5) gives 135, which VehicleDirection reports as backwards.
    Vector3 local = transform()->InverseTransformDirection(_RB->velocity());
    local.y = 0.0f;
    _VelocityAngle = local.sqrMagnitude() > MinSqrHorizontalSpeed
                         ? Vector3::SignedAngle(Vector3::forward(), local, Vector3::up())
                         : 0.0f;
}

// One wheel on the ground is enough; empty wheel slots count as airborne, and a vehicle without
// wheels is never grounded.
void VehicleController::UpdateGrounded() {
    _VehicleIsGrounded = false;
    for (const Ref<Wheel>& wheel : Wheels) {
        // Every wheel is asked, even after one reported ground.
        bool grounded = wheel && wheel->IsGrounded();
        _VehicleIsGrounded = _VehicleIsGrounded || grounded;
    }
}

// ---- queries ---------------------------------------------------------------------------------------

float VehicleController::SpeedInHour() const {
    bool miles = GameSettings::CurrentMeasurementSystem() == MeasurementSystem::Mile;
    return _CurrentSpeed * (miles ? C::MPHMult : C::KPHMult);
}

int VehicleController::VehicleDirection() const {
    if (_CurrentSpeed < MinDirectionSpeed) return 0;
    return std::fabs(_VelocityAngle) < BackwardsAngle ? 1 : -1;
}

bool VehicleController::VehicleIsVisible() {
    float now = Time::time();
    // Within the interval the stored answer is returned, so it can be up to half a second old.
    if (now - LastCheckVisibleTime <= VisibilityCheckInterval) return _VehicleIsVisible;
    _VehicleIsVisible = std::any_of(BaseViews.begin(), BaseViews.end(),
                                    [](const Ref<MeshRenderer>& view) { return view && view->isVisible(); });
    LastCheckVisibleTime = now;
    return _VehicleIsVisible;
}

::crumple::VehicleSFX* VehicleController::VehicleSFX() {
    // Looks again while nothing is cached. The class name is qualified because this method hides
    // it inside the class.
    if (!_VehicleSFX) _VehicleSFX = GetComponentInChildren<::crumple::VehicleSFX>();
    return _VehicleSFX.get();
}

// ---- operations ------------------------------------------------------------------------------------

void VehicleController::ResetVehicle() {
    // The body's own pose: between steps the transform may show an in-between render pose.
    const Vector3 at = _RB ? _RB->position() : transform()->position();
    const float yaw = (_RB ? _RB->rotation() : transform()->rotation()).eulerAngles().y;
    const Quaternion upright = Quaternion::AngleAxis(yaw, Vector3::up());
    Vector3 free;
    _ResetPending = !FindFreeResetPose(at, upright, ResetLiftHeight, free);
    if (_ResetPending) return;
    // Raised only once a free pose is known and while the vehicle is still at its old place, so
    // listeners can let go of things there; waiting retries do not raise it.
    ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
    if (_RB) {
        _RB->SetVelocity(Vector3::zero());
        _RB->SetAngularVelocity(Vector3::zero());
    }
    // The found position already includes the lift. Pitch and roll are dropped, only the yaw
    // remains.
    transform()->SetPositionAndRotation(free, upright);
    ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

bool VehicleController::FindFreeResetPose(Vector3 position, Quaternion rotation, float lift, Vector3& found) {
    const Vector3 size = _Bounds.size();
    // One step is the vehicle's size plus clearance on both sides: 2 m wide gives 2.3 m, so boxes
    // at neighbouring spots touch without overlapping.
    const float across = size.x + 2.0f * ResetClearance, along = size.z + 2.0f * ResetClearance;
    // In place first, then beside, ahead and behind, then the corners, then two widths out.
    const Vector3 offsets[] = {{0, 0, 0},           {across, 0, 0},      {-across, 0, 0},
                               {0, 0, along},       {0, 0, -along},      {across, 0, along},
                               {-across, 0, along}, {across, 0, -along}, {-across, 0, -along},
                               {2 * across, 0, 0},  {-2 * across, 0, 0}, {0, 0, 2 * along},
                               {0, 0, -2 * along}};
    for (const Vector3& offset : offsets) {
        // Offsets are in the vehicle's axes, so they are turned by the heading before being added.
        Vector3 spot = position + rotation * offset;
        if (!ResetPoseIsFree(spot, rotation, lift)) continue;
        // The test takes the spot without lift and adds the lift itself; only the result is raised
        // here. On failure `found` is left untouched.
        found = spot + Vector3::up() * lift;
        return true;
    }
    return false;
}

bool VehicleController::ResetPoseIsFree(Vector3 position, Quaternion rotation, float lift) {
    const Vector3 half = _Bounds.extents + Vector3(ResetClearance, 0.0f, ResetClearance);
    const Vector3 center = position + Vector3::up() * lift + rotation * _Bounds.center;
    // The vehicle's own colliders lie in the tested space when it is reset in place and would
    // otherwise block every such reset.
    auto isOwn = [this](const Collider& c) { return c.transform()->IsChildOf(transform()); };
    // The box the vehicle would fill: nothing solid but itself.
    for (const Ref<Collider>& c :
         Physics::OverlapBox(center, half, rotation, Physics::AllLayers, QueryTriggerInteraction::Ignore))
        if (c && !isOwn(*c)) return false;
    // What it would fall onto: no other body in the column below it, down past where it stood (a car lying
    // on another's roof is not reset onto it).
    const float fall = (lift + ResetGroundReach) * 0.5f;
    // With a lift of 2 m, `fall` is 3: the box moves down 3 m and grows 3 m each way, so it keeps
    // its top and reaches 6 m below the lifted box.
    const Vector3 column = center - Vector3::up() * fall;
    for (const Ref<Collider>& c : Physics::OverlapBox(column, half + Vector3::up() * fall, rotation,
                                                      Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        if (!c || isOwn(*c)) continue;
        Rigidbody* body = c->attachedRigidbody();
        // Static and kinematic colliders may lie in the column, since the ground itself is found
        // there.
        if (body && !body->isKinematic()) return false;
    }
    // A spot beside the vehicle needs ground below it (not a drop off a ledge or into the water).
    if ((position - (_RB ? _RB->position() : transform()->position())).sqrMagnitude() < 0.01f) return true;
    // Reached only by spots at least 0.1 m from the current position. The ray starts at the lifted
    // box's underside and is lift plus reach long, 6 m for a 2 m lift, and must not end on a
    // movable body.
    RaycastHit hit;
    const Vector3 bottom = center - Vector3::up() * half.y;
    return Physics::Raycast(bottom, Vector3::down(), hit, lift + ResetGroundReach,
                            Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
           !(hit.rigidbody && !hit.rigidbody->isKinematic());
}

void VehicleController::RestoreVehicle() {
    if (auto* damage = GetComponent<VehicleDamageController>()) {
        damage->RestoreCar();
        return;
    }
    Log::Error("VehicleDamageController component not found");
}

// Passes the contact on together with this vehicle; VehicleVFX subscribes here for its impact
// particles.
void VehicleController::OnCollisionEnter(const Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::OnCollisionStay(const Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

// ---- authoring -------------------------------------------------------------------------------------

void VehicleController::Fields(FieldSet<VehicleController>& f) {
    f.Add("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo);
    f.Add("VehicleName", &VehicleController::VehicleName);
    f.Add("Wheels", &VehicleController::Wheels);
    f.Add("COM", &VehicleController::COM);
    f.Add("BaseViews", &VehicleController::BaseViews);
    f.Add("FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
}

CRUMPLE_REGISTER_COMPONENT(VehicleController)

} // namespace crumple
