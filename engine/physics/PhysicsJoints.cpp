// Joints as Bullet constraints: built between their bodies, their limits, springs and motors kept up to
// date, and broken when they carry more than they may.
#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {

// Keeps a six-axis Bullet constraint in step with each registered joint's JointState. UpdateJoints
// rebuilds joints flagged dirty and refreshes those flagged paramsDirty. BuildJoint works out the
// joint frame in world space, stores it relative to both objects and hands over to
// ApplyJointParams for limits, springs and motors. CheckJointBreaks compares the load the solver
// wrote into the state with the joint's break limits and removes the joints that exceed them. The
// state owns the constraint and the world only points to it, so DestroyJoint unregisters before
// freeing.
btTransform ObjectPose(const Transform* t) {
    return ToBt(t->position(), t->rotation().normalized());
}

// Right-handed orthonormal frame with x along `axis` and y as close to `secondary` as possible.
btMatrix3x3 FrameBasis(btVector3 axis, btVector3 secondary) {
    // A zero axis falls back to x, because normalising it would divide by zero.
    if (axis.length2() < 1e-12f) axis = btVector3(1, 0, 0);
    axis.normalize();
    // Subtracting the part along the axis leaves the perpendicular rest: axis (1,0,0) with
    // secondary (1,1,0) gives (0,1,0).
    btVector3 y = secondary - axis * axis.dot(secondary);
    // Nothing is left when secondary is zero or parallel to the axis. For axis and secondary both
    // (0,1,0) the helper becomes (0,0,1), since up would be parallel again.
    if (y.length2() < 1e-8f) {
        btVector3 helper = std::fabs(axis.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
        y = helper - axis * axis.dot(helper);
    }
    y.normalize();
    btVector3 z = axis.cross(y);
    // The constructor takes rows, so the three axes land in the columns and the matrix turns the
    // joint's x into `axis`.
    return btMatrix3x3(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
}

// A spring-damper limit as the solver's error reduction and constraint mixing for step h.
void SoftStop(btGeneric6DofSpring2Constraint& c, int axis, const SoftJointLimitSpring& s, float h) {
    // Without a spring the stop is firm. Leaving here also keeps the denominator below from being
    // zero when the damper is zero too.
    if (s.spring <= 0.0f) {
        c.setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        return;
    }
    // With h 0.02, spring 100 and damper 2, hk is 2 and the denominator 4, giving an ERP of 0.5
    // and a CFM of 12.5. Both depend on h, so they fit only the step length they were made for.
    float hk = h * s.spring;
    float denominator = hk + std::max(0.0f, s.damper);
    c.setParam(BT_CONSTRAINT_STOP_ERP, hk / denominator, axis);
    c.setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / (h * denominator), axis);
}

} // namespace

// Leaves the dirty flag alone: callers decide whether the joint is to be rebuilt.
void PhysicsWorldImpl::DestroyJoint(Joint& j) {
    JointState* s = j.state();
    if (!s || !s->constraint) return;
    world->removeConstraint(s->constraint.get());
    s->constraint.reset();
    s->bodyA = s->bodyB = nullptr;
}

// A constraint refers to both Bullet bodies, so it has to go before either of them is freed. The
// dirty flag then lets UpdateJoints build it again.
void PhysicsWorldImpl::DetachJointsOf(Rigidbody& rb) {
    for (Joint* j : joints) {
        JointState* s = j->state();
        if (!s || !s->constraint || (s->bodyA != &rb && s->bodyB != &rb)) continue;
        DestroyJoint(*j);
        s->dirty = true;
    }
}

void PhysicsWorldImpl::UpdateJoints() {
    for (Joint* j : joints) {
        JointState& s = *j->state();
        // A rebuild ends by applying the parameters, so one branch is enough. When BuildJoint
        // returns with dirty still set, the joint is tried again on the next call.
        if (s.dirty)
            BuildJoint(*j);
        else if (s.paramsDirty && s.constraint)
            ApplyJointParams(*j);
    }
}

void PhysicsWorldImpl::BuildJoint(Joint& j) {
    JointState& s = *j.state();
    DestroyJoint(j);
    Rigidbody* a = j.GetComponent<Rigidbody>();
    if (!a || !a->state()) {
        // The joint stays dirty and is retried, so this flag keeps the error from being logged on
        // each attempt.
        if (!s.reportedMissingBody)
            Log::Error("[{0}] {1} needs a Rigidbody on the same object", j.name(), j.TypeName());
        s.reportedMissingBody = true;
        return;
    }
    Rigidbody* b = j.connectedBody();
    if (b && !b->state()) return; // wait until the connected body is in the world
    // hadConnectedBody tells a joint that lost its partner from one meant to hang on the world.
    // Without it, the orphan would be rebuilt pinned to a point in the world.
    if (!b && s.hadConnectedBody) {
        s.dirty = false; // the connected body is gone: the joint stays inactive
        return;
    }
    s.dirty = false;
    s.hadConnectedBody = b != nullptr;
    Transform* ta = a->transform();
    btVector3 anchorWorld = ToBt(ta->TransformPoint(j.anchor()));
    btVector3 axisWorld, secondaryWorld;
    auto* configurable = dynamic_cast<ConfigurableJoint*>(&j);
    btVector3 secondary = ToBt(configurable ? configurable->secondaryAxis() : Vector3::up());
    if (configurable && configurable->configuredInWorldSpace()) {
        axisWorld = ToBt(j.axis());
        secondaryWorld = secondary;
    } else {
        axisWorld = ToBt(ta->TransformDirection(j.axis()));
        secondaryWorld = ToBt(ta->TransformDirection(FromBt(secondary)));
    }
    btTransform frameWorld(FrameBasis(axisWorld, secondaryWorld), anchorWorld);
    s.frameAObject = ObjectPose(ta).inverse() * frameWorld;
    // Takes the anchor's present place as the connected anchor, so the joint starts with no offset
    // to pull in. It has to come before connectedAnchor is read for the second frame.
    if (j.autoConfigureConnectedAnchor())
        j.TakeConfiguredConnectedAnchor(b ? b->transform()->InverseTransformPoint(FromBt(anchorWorld))
                                          : FromBt(anchorWorld));
    btVector3 connectedWorld =
        b ? ToBt(b->transform()->TransformPoint(j.connectedAnchor())) : ToBt(j.connectedAnchor());
    // Both frames share one basis, so the relative rotation at build time becomes the zero angle
    // that limits and spring targets are measured from.
    btTransform frameBWorld(frameWorld.getBasis(), connectedWorld);
    s.frameBObject = b ? ObjectPose(b->transform()).inverse() * frameBWorld : frameBWorld;
    btRigidBody& bodyB = b ? *b->state()->body : btTypedConstraint::getFixedBody();
    // The stored frames are relative to the objects, but Bullet's bodies sit at their centres of
    // mass. With the centre 1 up, an anchor 3 up becomes 2 up. A world frame needs no shift, as
    // the fixed body has no offset.
    btTransform fa = Shift(ToBt(a->centerOfMass())) * s.frameAObject;
    btTransform fb = b ? Shift(ToBt(b->centerOfMass())) * s.frameBObject : s.frameBObject;
    s.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->state()->body, bodyB, fa, fb, RO_XYZ);
    s.constraint->setJointFeedback(&s.feedback);
    // The solver writes its loads here through the pointer just set. Clearing it keeps a load left
    // by the previous constraint from breaking the new one.
    s.feedback = btJointFeedback();
    s.bodyA = a;
    s.bodyB = b;
    // Bullet's flag asks whether to disable collisions between the linked bodies, hence the
    // negation.
    world->addConstraint(s.constraint.get(), !j.enableCollision());
    s.paramsDirty = true;
    ApplyJointParams(j);
    a->state()->body->activate(true);
    if (b) b->state()->body->activate(true);
}

void PhysicsWorldImpl::ApplyJointParams(Joint& j) {
    JointState& s = *j.state();
    s.paramsDirty = false;
    btGeneric6DofSpring2Constraint& c = *s.constraint;
    // Centres of mass may have moved since the frames were made.
    btTransform fa = Shift(ToBt(s.bodyA->centerOfMass())) * s.frameAObject;
    btTransform fb = s.bodyB ? Shift(ToBt(s.bodyB->centerOfMass())) * s.frameBObject : s.frameBObject;
    c.setFrames(fa, fb);
    // Before a first step there is no step length, and SoftStop divides by h, so 0.02 stands in.
    float h = lastDt > 0 ? lastDt : 0.02f;
    if (auto* hinge = dynamic_cast<const HingeJoint*>(&j)) {
        const JointLimits limits = hinge->limits();
        const JointSpring hingeSpring = hinge->spring();
        const JointMotor motor = hinge->motor();
        c.setLinearLowerLimit(btVector3(0, 0, 0));
        c.setLinearUpperLimit(btVector3(0, 0, 0));
        // Bullet treats a lower limit above the upper one as a free axis. Only the hinge's x
        // turns; the other five axes are held at zero.
        float lo = 1.0f, hi = -1.0f; // free
        // Sorting matters because reversed limits would free the axis: min 90 and max -30 still
        // give -30 to 90 degrees.
        if (hinge->useLimits()) {
            lo = std::min(limits.min, limits.max) * Mathf::Deg2Rad;
            hi = std::max(limits.min, limits.max) * Mathf::Deg2Rad;
        }
        c.setAngularLowerLimit(btVector3(lo, 0, 0));
        c.setAngularUpperLimit(btVector3(hi, 0, 0));
        c.setBounce(3, Mathf::Clamp01(limits.bounciness));
        // Bullet's limit bounce only acts with a firm stop (at its default 0.2 the stop is too soft to
        // bounce).
        c.setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, 3);
        // The motor wins when both are switched on, so the two don't drive the same axis against
        // each other.
        bool spring = hinge->useSpring() && !hinge->useMotor();
        c.enableSpring(3, spring);
        if (spring) {
            c.setStiffness(3, std::max(0.0f, hingeSpring.spring));
            c.setDamping(3, std::max(0.0f, hingeSpring.damper));
            c.setEquilibriumPoint(3, hingeSpring.targetPosition * Mathf::Deg2Rad);
        }
        c.enableMotor(3, hinge->useMotor());
        if (hinge->useMotor()) {
            c.setTargetVelocity(3, motor.targetVelocity * Mathf::Deg2Rad);
            c.setMaxMotorForce(3, std::max(0.0f, motor.force));
        }
        (void)h;
        return;
    }
    auto* cj = dynamic_cast<const ConfigurableJoint*>(&j);
    if (!cj) return;
    // The order follows the constraint's axis numbers: 0 to 2 are linear, 3 to 5 angular.
    const ConfigurableJointMotion motion[6] = {cj->xMotion(),        cj->yMotion(),
                                               cj->zMotion(),        cj->angularXMotion(),
                                               cj->angularYMotion(), cj->angularZMotion()};
    const SoftJointLimit linearLimit = cj->linearLimit(), lowX = cj->lowAngularXLimit(),
                         highX = cj->highAngularXLimit(), limitY = cj->angularYLimit(),
                         limitZ = cj->angularZLimit();
    btVector3 linLo, linHi, angLo, angHi;
    for (int i = 0; i < 3; ++i) {
        // The limit applies to the axes separately, so the reachable space is a box: with limit 1
        // on three Limited axes, the corner (1,1,1) is within reach. A negative limit counts by
        // its size.
        float limit = std::fabs(linearLimit.limit);
        switch (motion[i]) {
        case ConfigurableJointMotion::Locked:
            linLo[i] = linHi[i] = 0;
            break;
        case ConfigurableJointMotion::Limited:
            linLo[i] = -limit, linHi[i] = limit;
            break;
        case ConfigurableJointMotion::Free:
            linLo[i] = 1, linHi[i] = -1;
            break;
        }
        SoftStop(c, i, cj->linearLimitSpring(), h);
        c.setBounce(i, Mathf::Clamp01(linearLimit.bounciness));
    }
    // X has separate low and high limits, while Y and Z are symmetric and list theirs twice: a Y
    // limit of 30 means -30 to 30 degrees.
    const SoftJointLimit* limits[3][2] = {{&lowX, &highX}, {&limitY, &limitY}, {&limitZ, &limitZ}};
    for (int i = 0; i < 3; ++i) {
        float lo = 0, hi = 0;
        if (i == 0) {
            lo = std::min(limits[0][0]->limit, limits[0][1]->limit);
            hi = std::max(limits[0][0]->limit, limits[0][1]->limit);
        } else {
            hi = std::fabs(limits[i][0]->limit);
            lo = -hi;
        }
        switch (motion[3 + i]) {
        case ConfigurableJointMotion::Locked:
            angLo[i] = angHi[i] = 0;
            break;
        case ConfigurableJointMotion::Limited:
            angLo[i] = lo * Mathf::Deg2Rad;
            angHi[i] = hi * Mathf::Deg2Rad;
            break;
        case ConfigurableJointMotion::Free:
            angLo[i] = 1, angHi[i] = -1;
            break;
        }
        SoftStop(c, 3 + i, i == 0 ? cj->angularXLimitSpring() : cj->angularYZLimitSpring(), h);
        c.setBounce(3 + i, Mathf::Clamp01(limits[i][1]->bounciness));
    }
    c.setLinearLowerLimit(linLo);
    c.setLinearUpperLimit(linHi);
    c.setAngularLowerLimit(angLo);
    c.setAngularUpperLimit(angHi);
    s.bodyA->state()->body->activate(true);
}

void PhysicsWorldImpl::CheckJointBreaks() {
    // Breaking runs game code that may destroy joints and change the list, so the broken ones are
    // gathered first and held by Ref.
    std::vector<std::pair<Ref<Joint>, float>> broken;
    for (Joint* j : joints) {
        JointState& s = *j->state();
        if (!s.constraint) continue;
        float force = FromBt(s.feedback.m_appliedForceBodyA).magnitude();
        float torque = j->currentTorque().magnitude();
        // Reaching a limit exactly still holds. The force is passed on even when the torque broke
        // the joint.
        if (force > j->breakForce() || torque > j->breakTorque()) broken.emplace_back(j, force);
    }
    for (auto& [ref, force] : broken) {
        Joint* j = ref.get();
        if (!j) continue;
        DestroyJoint(*j);
        j->MarkBroken();
        j->OnJointBreakAction.Invoke(force);
        if (GameObject* o = j->gameObject()) {
            // Receivers may add or remove components, so the loop runs over its own list of Refs,
            // and one destroyed meanwhile is skipped.
            std::vector<Ref<Component>> comps;
            for (auto& c : o->components())
                comps.emplace_back(c.get());
            for (auto& c : comps)
                if (auto* receiver = dynamic_cast<JointBreakReceiver*>(c.get()))
                    receiver->OnJointBreak(force);
        }
        // A handler may already have destroyed the joint or taken it out of its world, so both are
        // looked up again.
        if (Joint* still = ref.get()) {
            if (still->world()) still->world()->RemoveJoint(still);
            if (Engine::TryCurrent()) Destroy(still);
        }
    }
}

} // namespace crumple
