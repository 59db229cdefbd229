/*
 * Takes a vehicle part from fixed to loose to detached, and back. Damage arrives in
 * SetDamageForce, which calls SetAsLoose to give the part its own body and, with a parent body and
 * joints, a hinge. FixedUpdate then adapts the hinge to the car's speed and watches for drift
 * until Detach frees the part, as a breaking hinge also does. RestoreObject relies on the pose,
 * parent and collider states that SetUp recorded, so those must be taken while the part still sits
 * in its place.
 */
#include "game/Scripts/GamePlay/Damage/DetachableObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"

namespace crumple {
namespace {
// A torn-off part keeps half its speed: the tear itself costs it energy.
constexpr float DetachVelocityShare = 0.5f;

// The walk goes on past the first body it meets, so a part nested in another part that has its own
// body is still tied to the outermost one.
Rigidbody* TopmostAncestorBody(Transform* self) {
    Rigidbody* found = nullptr;
    for (Transform* t = self->parent(); t; t = t->parent())
        if (auto* body = t->gameObject()->GetComponent<Rigidbody>()) found = body;
    return found;
}
} // namespace

// ---- set-up ----------------------------------------------------------------------------------------

void DetachableObject::Start() {
    Behaviour::Start();
    SetUp();
}

void DetachableObject::SetUp() {
    if (isSetUp) return;
    // Set before the work, because SetUp can end in SetAsLoose, which calls SetUp again. Damage or
    // a repair may also get here before Start does.
    isSetUp = true;
    TR = transform();
    for (DamageableObject* child : GetComponentsInChildren<DamageableObject>())
        DestroyableChilds.emplace_back(child);
    for (Collider* collider : GetComponentsInChildren<Collider>(true))
        CollidersWithState.emplace_back(collider, collider->enabled());
    ParentBody = TopmostAncestorBody(transform());
    VehicleDamageController = GetComponentInParent<crumple::VehicleDamageController>();
    if (VehicleDamageController) Vehicle = VehicleDamageController->GetComponent<VehicleController>();
    _InitialPos = transform()->localPosition();
    InitialRot = transform()->localRotation();
    InitialParent = transform()->parent();
    // Without a hinge the part simply falls off once loose; the car goes on without it.
    if (Joints.empty() && LooseForce >= 0.0f) Log::Error("[{0}] DetachableObject without Joints", name());
    _LooseHealth = LooseForce;
    if (LooseForce == 0.0f) SetAsLoose();
}

// ---- loosening -------------------------------------------------------------------------------------

void DetachableObject::SetDamageForce(float force) {
    SetUp();
    if (_IsLoose) return;
    if (LooseForce <= 0.0f) return;
    // With LooseForce 1, hits of 0.4, 0.4 and 0.3 leave a reserve of 0.6, 0.2 and -0.1, so the
    // third loosens the part. Compared one by one, none of them would.
    if (UseLoseHealth) {
        _LooseHealth -= force;
        if (_LooseHealth <= 0.0f) SetAsLoose();
        return;
    }
    if (force >= LooseForce) SetAsLoose();
}

void DetachableObject::SetAsLoose() {
    SetUp();
    if (_IsLoose) return;
    _IsLoose = true;
    LooseSince = Time::fixedTime();
    RB = GetComponent<Rigidbody>();
    if (!RB) RB = gameObject()->AddComponent<Rigidbody>();
    RB->SetMass(Mass);
    RB->SetDrag(Drag);
    RB->SetAngularDrag(AngularDrag);
    if (DisableCollidersBeetwenLoseAndDetach)
        for (auto& [collider, state] : CollidersWithState)
            if (collider) collider->SetEnabled(false);
    if (ParentBody) {
        ParentBody->SetMass(ParentBody->mass() - Mass);
        // The velocity is taken at the part's own position, so on a turning car it includes the
        // share due to rotation and the part starts without a jerk against the body.
        RB->SetVelocity(ParentBody->GetPointVelocity(transform()->position()));
        RB->SetAngularVelocity(ParentBody->angularVelocity());
        if (!Joints.empty()) AddHinge();
    } else {
        // With no body to hang from there is no hinge either, so the next FixedUpdate finds it
        // missing and detaches the part.
        transform()->SetParent(nullptr, true);
    }
    ActionExtentions::SafeInvoke(OnLoseAction);
}

void DetachableObject::AddHinge() {
    // One of the authored joints is drawn at random each time the part comes loose, so the same
    // panel may swing differently after a repair.
    chosenJoint = Joints[static_cast<size_t>(Random::RangeI(0, static_cast<int>(Joints.size())))];
    auto* hinge = gameObject()->AddComponent<HingeJoint>();
    hinge->SetAutoConfigureConnectedAnchor(false);
    hinge->SetConnectedBody(ParentBody.get());
    hinge->SetAnchor(chosenJoint.hingeAnchor);
    hinge->SetAxis(chosenJoint.hingeAxis);
    hinge->SetConnectedAnchor(_InitialPos + chosenJoint.hingeAnchor);
    hinge->SetEnableCollision(false);
    hinge->SetUseLimits(chosenJoint.useLimits);
    hinge->SetLimits({chosenJoint.minLimit, chosenJoint.maxLimit, chosenJoint.bounciness});
    hinge->SetUseSpring(chosenJoint.useSpring);
    hinge->SetSpring({chosenJoint.springForce, chosenJoint.springDamper, chosenJoint.springTargetPosition});
    hinge->SetBreakForce(BreakForce);
    hinge->SetBreakTorque(kUnbreakable);
    _Hinge = hinge;
    // Kept in the parent's space, so the car's own movement does not count as drift.
    if (Transform* parent = transform()->parent())
        OnStartJointPos = parent->InverseTransformPoint(transform()->TransformPoint(chosenJoint.hingeAnchor));
}

// ---- loose part, every physics step (it removes the hinge, so not per frame) ---------------------

void DetachableObject::FixedUpdate() {
    if (!_IsLoose) return;
    KillChildsOnce();
    bool drifted = AnchorDrifted();
    // True means the speed rule has dealt with drift already; going on would call Detach a second
    // time in the same step.
    if (_Hinge && chosenJoint.UseDetachSpeed && UpdateDetachSpeed(drifted)) return;
    if (drifted) Detach();
}

void DetachableObject::KillChildsOnce() {
    if (ChildsIsDestroyed) return;
    ChildsIsDestroyed = true;
    for (const Ref<DamageableObject>& child : DestroyableChilds)
        if (child) child->Kill();
}

bool DetachableObject::AnchorDrifted() const {
    // A loose part without a hinge counts as drifted, which is how one without joints falls off on
    // its first step.
    if (!_Hinge) return true;
    Transform* parent = transform()->parent();
    if (!parent) return false;
    Vector3 madeAt = parent->TransformPoint(OnStartJointPos);
    Vector3 now = transform()->TransformPoint(_Hinge->anchor());
    // Both sides are squared: an anchor 0.4 m away gives 0.16 and holds, one 0.6 m away gives 0.36
    // and tears off.
    return (madeAt - now).sqrMagnitude() > MaxSqrAnchorDrift;
}

bool DetachableObject::UpdateDetachSpeed(bool drifted) {
    const float speed = Vehicle ? Vehicle->CurrentSpeed() : 0.0f;
    const int direction = Vehicle ? Vehicle->VehicleDirection() : 0;
    // A maxDetachSpeed of zero would divide by zero, so the share stays 0 and the spring keeps its
    // base force.
    float share = chosenJoint.maxDetachSpeed != 0.0f ? speed / chosenJoint.maxDetachSpeed : 0.0f;
    share = share < 0.0f ? 0.0f : Mathf::Clamp01(share);
    // Negative only when the car moves against the joint's authored direction. A zero on either
    // side counts as a match.
    const int product = chosenJoint.carDirection * direction;
    JointSpring spring = _Hinge->spring();
    // The force is blended by speed: at 15 of a maximum 20 the share is 0.75, so a spring going
    // from 10 to 50 gets 40.
    spring.spring =
        chosenJoint.springForce + share * (chosenJoint.springForceMaxSpeed - chosenJoint.springForce);
    spring.targetPosition =
        product >= 0 ? chosenJoint.springTargetPositionMaxSpeed : chosenJoint.springTargetPosition;
    _Hinge->SetSpring(spring);
    _Hinge->SetUseSpring(true);
    // The part must stay above the speed for DetachTime without a break, since any step that fails
    // this test resets the timer. Drift cuts the wait short.
    if (speed > chosenJoint.maxDetachSpeed && product >= 0) {
        _DetachTimer += Time::deltaTime();
        if (_DetachTimer >= chosenJoint.DetachTime || drifted) Detach();
        return true;
    }
    _DetachTimer = 0.0f;
    return false;
}

// ---- detaching and repair --------------------------------------------------------------------------

void DetachableObject::OnJointBreak(float) {
    Detach();
}

void DetachableObject::Detach() {
    // Disabling the component ends the loose-part updates; RestoreObject enables it again.
    SetEnabled(false);
    _IsDetached = true;
    if (_Hinge) {
        // Out of the world now: destroyed only at the end of the frame, it would hold the part for the
        // rest of a frame's steps, as many as the frame rate makes.
        _Hinge->SetEnabled(false);
        Destroy(_Hinge.get());
        _Hinge.reset();
        // Only a part still holding its hinge is slowed: at 20 m/s it leaves with 10. One that
        // never had a hinge keeps its full speed.
        if (RB) RB->SetVelocity(RB->velocity() * DetachVelocityShare);
    }
    // Every collider is switched on, whatever state was recorded for it; RestoreColliderStates
    // brings the recorded states back at a repair.
    for (auto& [collider, state] : CollidersWithState)
        if (collider) collider->SetEnabled(true);
    transform()->SetParent(nullptr, true);
    // It comes off from inside the body's outline: against the car it would be shot away.
    if (RB && ParentBody) Physics::IgnoreCollision(*RB, *ParentBody);
    ActionExtentions::SafeInvoke(OnDetachAction);
}

void DetachableObject::RestoreObject() {
    SetUp();
    // The hinge acts on the part's own body, so it is removed before that body is.
    if (_Hinge) DestroyImmediate(_Hinge.get());
    _Hinge.reset();
    // A part with LooseForce 0 keeps its body, because the end of this method makes it loose again
    // and SetAsLoose reuses a body it finds.
    if (RB && LooseForce > 0.0f) {
        DestroyImmediate(RB.get());
        RB.reset();
    }
    SetEnabled(true);
    _IsLoose = false;
    ChildsIsDestroyed = false;
    _DetachTimer = 0.0f;
    // The parent must be back before the pose is written, as the recorded position and rotation
    // are local to it.
    transform()->SetParent(InitialParent.get(), true);
    _IsDetached = false;
    RestoreColliderStates();
    transform()->SetLocalPosition(_InitialPos);
    transform()->SetLocalRotation(InitialRot);
    _LooseHealth = LooseForce;
    if (LooseForce == 0.0f) SetAsLoose();
}

void DetachableObject::RestoreColliderStates() {
    for (auto& [collider, state] : CollidersWithState)
        if (collider) collider->SetEnabled(state);
}

// A swinging panel that hits something damages the car and sounds like the body hitting it.
void DetachableObject::OnCollisionEnter(const Collision& collision) {
    // Only a part still hanging on the car passes its hits on. Once detached, what it strikes no
    // longer concerns the vehicle.
    if (_IsDetached || !_IsLoose) return;
    // A contact of the step in which the part came loose was the body's own: the vehicle has it already.
    if (Time::fixedTime() == LooseSince) return;
    if (VehicleDamageController) VehicleDamageController->OnCollision(collision, false);
    if (Vehicle) Vehicle->OnCollisionEnter(collision);
}

// ---- authoring -------------------------------------------------------------------------------------

void DetachableObject::Fields(FieldSet<DetachableObject>& f) {
    f.Add("Mass", &DetachableObject::Mass);
    f.Add("Drag", &DetachableObject::Drag);
    f.Add("AngularDrag", &DetachableObject::AngularDrag);
    f.Add("LooseForce", &DetachableObject::LooseForce);
    f.Add("BreakForce", &DetachableObject::BreakForce);
    f.Add("Joints", &DetachableObject::Joints);
    f.Add("DamageCheckPoints", &DetachableObject::DamageCheckPoints);
    f.Add("UseLoseHealth", &DetachableObject::UseLoseHealth);
    f.Add("DisableCollidersBeetwenLoseAndDetach", &DetachableObject::DisableCollidersBeetwenLoseAndDetach);
}

CRUMPLE_REGISTER_COMPONENT(DetachableObject)

} // namespace crumple
