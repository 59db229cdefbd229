#pragma once
// A body panel that can come off (door, hood, trunk lid, bumper). Fixed, it is part of the vehicle's body;
// loose, it has its own rigid body and swings on a hinge to the vehicle, still reporting its contacts;
// detached, it lies in the world as a free object. Damage wears down its loosening reserve; the hinge
// breaking, the anchor being pulled away or being dragged at speed tears it off; a repair puts it back.
#include "engine/core/Action.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Joint.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Damage/PartJoint.h"
#include <utility>
#include <vector>

namespace crumple {

class Collider;
class DamageableObject;
class HingeJoint;
class Rigidbody;
class VehicleController;
class VehicleDamageController;
template <typename T> class FieldSet;

class DetachableObject : public Behaviour, public JointBreakReceiver {
    CRUMPLE_COMPONENT(DetachableObject)
public:
    DetachableObject() = default;
    DetachableObject(const DetachableObject& other) = default;

    // Authored.
    float Mass = 0.1f; // kg, taken off the vehicle body while loose
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
    // Loosening reserve: 0 is loose from the start, below 0 damage never loosens the part.
    float LooseForce = 1.0f;
    float BreakForce = 25.0f; // N, of the hinge
    std::vector<PartJoint> Joints;
    std::vector<Vector3> DamageCheckPoints{Vector3::zero()}; // part-local
    // Forces wear down a reserve instead of being compared one by one.
    bool UseLoseHealth = true;
    bool DisableCollidersBeetwenLoseAndDetach = false;

    Action<> OnLoseAction;
    Action<> OnDetachAction;

    bool IsLoose() const { return _IsLoose; }
    bool IsDetached() const { return _IsDetached; }
    HingeJoint* Hinge() const { return _Hinge.get(); }
    Vector3 InitialPos() const { return _InitialPos; }
    float LooseHealth() const { return _LooseHealth; }
    float DetachTimer() const { return _DetachTimer; }
    const PartJoint& ChosenJoint() const { return chosenJoint; }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnJointBreak(float breakForce) override;

    // One damage check point lay inside an impact's radius.
    void SetDamageForce(float force);
    void SetAsLoose();
    void Detach();
    void RestoreObject();

    // Anchor moved further than this from where the hinge was made (0.5 m, squared).
    static constexpr float MaxSqrAnchorDrift = 0.25f;

    static void Fields(FieldSet<DetachableObject>& f);

private:
    void SetUp();
    void KillChildsOnce();
    bool AnchorDrifted() const;
    // True when the speed rule ended this frame's update.
    bool UpdateDetachSpeed(bool drifted);
    void AddHinge();
    void RestoreColliderStates();

    bool isSetUp = false;
    bool ChildsIsDestroyed = false;
    std::vector<Ref<DamageableObject>> DestroyableChilds;
    // Hierarchy order, so restoring walks them the same way every run.
    std::vector<std::pair<Ref<Collider>, bool>> CollidersWithState;
    Ref<Transform> TR;
    Ref<Rigidbody> RB;
    Ref<Rigidbody> ParentBody;
    Ref<crumple::VehicleDamageController> VehicleDamageController;
    Ref<VehicleController> Vehicle;
    Vector3 OnStartJointPos; // hinge anchor in the parent's local space when the hinge was made
    float _LooseHealth = 0.0f;
    bool _IsLoose = false;
    bool _IsDetached = false;
    Ref<HingeJoint> _Hinge;
    Vector3 _InitialPos;
    PartJoint chosenJoint;
    float _DetachTimer = 0.0f;
    float LooseSince = -1.0f; // fixed-step time at which the part came loose
    Quaternion InitialRot;
    Ref<Transform> InitialParent;
};

} // namespace crumple
