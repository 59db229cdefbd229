/*
 * Measures a vehicle once at creation and then keeps its motion state up to date. Awake sets the
 * centre of mass, takes the bounds from the renderers and sizes the AI trigger box from them, in
 * that order because the box needs the bounds. Each physics step then refreshes speed, angle of
 * travel and ground contact, which queries such as SpeedInHour and VehicleDirection read without
 * recomputing. Collisions and resets are passed on as actions, so other components can react
 * without being known here.
 */
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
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
} // namespace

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
    transform()->SetRotation(Quaternion::identity());
    // Renderer boxes are aligned to the world axes, so a turned vehicle would measure too large: 4
    // m by 2 m at a yaw of 45 degrees would come out as about 4.24 m by 4.24 m.
    MeasureBounds();
    CreateAiDetectionCollider();
    transform()->SetRotation(rotation);
}

void VehicleController::ApplyCenterOfMass() {
    if (!_RB) {
        Log::Error("[{0}] VehicleController without Rigidbody", name());
        return;
    }
    if (!COM) {
        Log::Error("[{0}] VehicleController without COM", name());
        return;
    }
    // The local position is relative to the marker's parent, so the marker has to sit directly
    // under the vehicle's root for both to mean the same point.
    _RB->SetCenterOfMass(COM->localPosition());
}

void VehicleController::MeasureBounds() {
    const bool hasBaseViews = !BaseViews.empty();
    std::vector<MeshRenderer*> renderers = GetComponentsInChildren<MeshRenderer>();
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
        if (hasBaseViews) continue;
        // Size is compared by the box's squared diagonal, not its volume: 3 x 4 x 0 gives 25 and
        // beats 2 x 2 x 3 with 17.
        float sqrSize = box.size().sqrMagnitude();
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
    // A trigger reports overlaps without pushing anything, so the box does not change how the
    // vehicle collides.
    box->SetIsTrigger(true);
    box->SetSize(_Bounds.size());
    box->SetCenter(_Bounds.center);
}

// ---- physics step ----------------------------------------------------------------------------------

void VehicleController::FixedUpdate() {
    Behaviour::FixedUpdate();
    if (!_RB) return;
    _CurrentSpeed = _RB->velocity().magnitude();
    UpdateVelocityAngle();
    UpdateGrounded();
}

void VehicleController::UpdateVelocityAngle() {
    // Saved before the new angle overwrites it, so the two getters give consecutive steps.
    _PrevVelocityAngle = _VelocityAngle;
    Vector3 local = transform()->InverseTransformDirection(_RB->velocity());
    // Vertical motion is dropped, so a bounce does not affect the angle; equal forward and
    // rightward speed gives 45 degrees.
    local.y = 0.0f;
    _VelocityAngle = local.sqrMagnitude() > MinSqrHorizontalSpeed
                         ? Vector3::SignedAngle(Vector3::forward(), local, Vector3::up())
                         : 0.0f;
}

void VehicleController::UpdateGrounded() {
    // Starts from false each step; one wheel on the ground is enough, and a vehicle without wheels
    // is never grounded.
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
    // The sign of the angle is ignored, so 60 degrees to either side is forwards and 120 to either
    // side is backwards.
    return std::fabs(_VelocityAngle) < BackwardsAngle ? 1 : -1;
}

bool VehicleController::VehicleIsVisible() {
    float now = Time::time();
    // The last check time starts at 0, so the answer stays false for the first 0.5 s of game time;
    // after that a cached result is reused until more than 0.5 s have passed.
    if (now - LastCheckVisibleTime <= VisibilityCheckInterval) return _VehicleIsVisible;
    _VehicleIsVisible = std::any_of(BaseViews.begin(), BaseViews.end(),
                                    [](const Ref<MeshRenderer>& view) { return view && view->isVisible(); });
    LastCheckVisibleTime = now;
    return _VehicleIsVisible;
}

::crumple::VehicleSFX* VehicleController::VehicleSFX() {
    // Looked up on first use and kept; while none is found, each call searches again.
    if (!_VehicleSFX) _VehicleSFX = GetComponentInChildren<::crumple::VehicleSFX>();
    return _VehicleSFX.get();
}

// ---- operations ------------------------------------------------------------------------------------

void VehicleController::ResetVehicle() {
    // Raised before anything is changed, so listeners still see the old pose and speed.
    ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
    if (_RB) {
        _RB->SetVelocity(Vector3::zero());
        _RB->SetAngularVelocity(Vector3::zero());
    }
    float yaw = transform()->eulerAngles().y;
    transform()->SetPosition(transform()->position() + Vector3::up() * ResetLiftHeight);
    // Rebuilding the rotation from yaw alone drops pitch and roll; a car at pitch 20, yaw 90, roll
    // 170 ends at 0, 90, 0.
    transform()->SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
    ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::RestoreVehicle() {
    if (auto* damage = GetComponent<VehicleDamageController>()) {
        damage->RestoreCar();
        return;
    }
    Log::Error("VehicleDamageController component not found");
}

void VehicleController::OnCollisionEnter(const Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::OnCollisionStay(const Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

// ---- authoring -------------------------------------------------------------------------------------

void VehicleController::Fields(FieldSet<VehicleController>& f) {
    // Lists the authored members and leaves run-time state out; a new authored member needs its
    // own line here to be registered.
    f.Add("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo);
    f.Add("VehicleName", &VehicleController::VehicleName);
    f.Add("Wheels", &VehicleController::Wheels);
    f.Add("COM", &VehicleController::COM);
    f.Add("BaseViews", &VehicleController::BaseViews);
    f.Add("FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
}

CRUMPLE_REGISTER_COMPONENT(VehicleController)

} // namespace crumple
