#pragma once
// Base of the joints: ties the rigid body on this object to `connectedBody` (or to the world when none).
// Anchors are in the own object's local space; `connectedAnchor` in the connected body's object space (world
// space without a connected body). The joint is built at the next physics step after its settings change.
// A joint whose constraint force exceeds `breakForce` (or torque `breakTorque`) breaks: it raises
// `OnJointBreakAction` and tells every JointBreakReceiver on its object, then removes itself.
#include "engine/core/Action.h"
#include "engine/core/Vector3.h"
#include "engine/physics/JointTypes.h"
#include "engine/physics/NoCopy.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

class Rigidbody;
class PhysicsWorld;
struct JointState;

// Implemented by components that want to hear that a joint on their object broke (force in N).
class JointBreakReceiver {
public:
    virtual ~JointBreakReceiver() = default;
    virtual void OnJointBreak(float breakForce) = 0;
};

class Joint : public Component {
public:
    Joint() = default;
    Joint(const Joint& other);
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 a);
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector3 a);
    // When set, connectedAnchor is computed at build time so the anchors coincide.
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool value);
    // Primary axis in the own object's local space.
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 a);
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float f);
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float t);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value);

    // Force and torque the joint applied to this body in the last step (world, N and N·m about the anchor).
    Vector3 currentForce() const;
    Vector3 currentTorque() const;
    bool isBroken() const { return broken_; }

    Action<float> OnJointBreakAction;

    static void Fields(FieldSet<Joint>& f) {
        f.Add("connectedBody", &Joint::connectedBody_);
        f.AddProperty("anchor", &Joint::anchor, &Joint::SetAnchor);
        f.AddProperty("connectedAnchor", &Joint::connectedAnchor, &Joint::SetConnectedAnchor);
        f.AddProperty("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor,
                      &Joint::SetAutoConfigureConnectedAnchor);
        f.AddProperty("axis", &Joint::axis, &Joint::SetAxis);
        f.AddProperty("breakForce", &Joint::breakForce, &Joint::SetBreakForce);
        f.AddProperty("breakTorque", &Joint::breakTorque, &Joint::SetBreakTorque);
        f.AddProperty("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Physics-layer use.
    JointState* state() const { return state_.get(); }
    PhysicsWorld* world() const { return world_; }
    // The connected anchor the world worked out (with autoConfigureConnectedAnchor), kept without a rebuild.
    void TakeConfiguredConnectedAnchor(Vector3 local) { connectedAnchor_ = local; }
    // Broken by the world: the joint never joins a world again.
    void MarkBroken() { broken_ = true; }

protected:
    // Settings that need the constraint rebuilt.
    void MarkDirty();
    // Settings that the live constraint can take in place (limits, springs).
    void MarkParamsDirty();

private:
    friend class PhysicsWorld;

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
    Vector3 axis_ = Vector3::right();
    float breakForce_ = kUnbreakable;
    float breakTorque_ = kUnbreakable;
    bool enableCollision_ = false;
    bool broken_ = false;
    PhysicsWorld* world_ = nullptr;
    NoCopy<JointState> state_;
};

} // namespace crumple
