// A body's mass, inertia and centre of mass on its Bullet body, with the settings that follow from them
// (gravity, constraints, sleep and continuous-collision thresholds).
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelVehicle.h"
#include <algorithm>
#include <cmath>

namespace crumple {

// Brings a Bullet body in line with its Rigidbody's settings in two stages. When the centre of
// mass differs from the one last applied, the body frame, the compound's children and the joints
// are shifted to the new one. Then, only if massDirty is set, mode, inertia, gravity, frozen axes
// and thresholds are rewritten. The shift comes first because inertia and bounds are taken from
// the compound as it then stands.
void PhysicsWorldImpl::UpdateBodyMass(Rigidbody& rb) {
    if (!rb.state()) return;
    BodyState& s = *rb.state();
    btRigidBody& b = *s.body;
    Vector3 com = rb.settings().centerOfMass;
    if ((com - s.appliedCom).sqrMagnitude() > 0.0f) {
        // Keep the object where it is: only the body frame moves with the centre of mass.
        btTransform w = b.getWorldTransform();
        btVector3 oldCom = quatRotate(w.getRotation(), ToBt(s.appliedCom));
        btVector3 newCom = quatRotate(w.getRotation(), ToBt(com));
        btVector3 objectPos = w.getOrigin() - oldCom;
        for (Collider* c : s.colliders)
            s.compound->updateChildTransform(c->colliderState()->childIndex,
                                             Shift(ToBt(com)) * c->colliderState()->offset, false);
        if (s.compound) s.compound->recalculateLocalAabb();
        // The velocity belongs to the centre of mass, so moving the centre on a spinning body
        // changes it: spin (0,0,2) and a shift of (0.5,0,0) add (0,1,0).
        b.setLinearVelocity(b.getLinearVelocity() + b.getAngularVelocity().cross(newCom - oldCom));
        w.setOrigin(objectPos + newCom);
        b.setWorldTransform(w);
        b.setInterpolationWorldTransform(w);
        s.appliedCom = com;
        if (s.vehicle) s.vehicle->InvalidateSprungMasses();
        for (Joint* j : joints)
            if (j->state() && (j->state()->bodyA == &rb || j->state()->bodyB == &rb))
                j->state()->paramsDirty = true;
    }
    if (!s.massDirty) return;
    s.massDirty = false;
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY); // gravity is per body (useGravity)
    int flags = b.getCollisionFlags();
    if (rb.settings().isKinematic) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setActivationState(DISABLE_DEACTIVATION);
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(1, 1, 1);
        if (rb.settings().inertiaTensorSet) {
            inertia = ToBt(rb.settings().inertiaTensor);
        } else if (!s.colliders.empty()) {
            s.compound->calculateLocalInertia(rb.settings().mass, inertia);
        } else {
            // A body without colliders gets the inertia of a solid sphere of radius 0.5: mass 10
            // gives 1.
            inertia = btVector3(1, 1, 1) * (0.4f * rb.settings().mass * 0.25f);
        }
        b.setMassProps(rb.settings().mass, inertia);
        // Bullet's ordinary state setter won't leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced out to sleep again.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    b.setGravity(rb.settings().useGravity ? ToBt(owner.gravity()) : btVector3(0, 0, 0));
    int f = rb.settings().constraints;
    using RC = RigidbodyConstraints;
    b.setLinearFactor(btVector3(f & RC::FreezePositionX ? 0 : 1, f & RC::FreezePositionY ? 0 : 1,
                                f & RC::FreezePositionZ ? 0 : 1));
    b.setAngularFactor(btVector3(f & RC::FreezeRotationX ? 0 : 1, f & RC::FreezeRotationY ? 0 : 1,
                                 f & RC::FreezeRotationZ ? 0 : 1));
    b.updateInertiaTensor();
    // The threshold is kinetic energy per unit of mass, so v is the root of twice it: 0.005 gives
    // 0.1.
    float linearSleep = std::sqrt(2.0f * rb.settings().sleepThreshold);
    b.setSleepingThresholds(linearSleep, linearSleep);
    // Continuous collision for anything that moves more than about half its thickness in one step.
    float half = 0.5f;
    if (!s.colliders.empty()) {
        btVector3 mn, mx;
        s.compound->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 e = (mx - mn) * 0.5f;
        half = std::max(0.01f, std::min(e.x(), std::min(e.y(), e.z())));
    }
    // Margins aside, a 2 by 0.4 by 1 box has half 0.2, so it is swept beyond 0.1 per step with a
    // sphere of radius 0.16.
    b.setCcdMotionThreshold(half * 0.5f);
    b.setCcdSweptSphereRadius(half * 0.8f);
    // No real step length equals -1, so SyncBodyIn works the damping out again.
    s.appliedDragDt = -1.0f;
}

} // namespace crumple
