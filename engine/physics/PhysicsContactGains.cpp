// The per-step limit on the speed contacts, joints and wheels can add to a body.
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelVehicle.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace crumple {
namespace {

double BodyMass(const btRigidBody& b) {
    return b.getInvMass() > 0.0f ? 1.0 / b.getInvMass() : 0.0;
}

// Kinetic energy of the body's spin, J (frame-independent, so it counts towards the energy free to share).
double SpinEnergy(const btRigidBody& b, const btVector3& w) {
    if (!(b.getInvMass() > 0.0f)) return 0.0;
    btVector3 local = w * b.getWorldTransform().getBasis(); // the spin in the body's principal axes
    btVector3 inertia = b.getLocalInertia();
    return 0.5 *
           static_cast<double>(inertia.x() * local.x() * local.x() + inertia.y() * local.y() * local.y() +
                               inertia.z() * local.z() * local.z());
}

// What a group of touching bodies brings into the step: its mass and momentum (for the velocity of its
// centre of mass) and its kinetic energy, J.
struct GroupEnergy {
    double mass = 0.0;
    btVector3 momentum{0, 0, 0};
    double kinetic = 0.0;
    void Add(const GroupEnergy& o) {
        mass += o.mass;
        momentum += o.momentum;
        kinetic += o.kinetic;
    }
};

// The fastest a body of the group can leave with the group's own energy, m/s: moving with the centre of
// mass plus all the energy of the motion about it (the pushes inside a group keep its momentum), and never
// more than all of the group's energy in this one body.
float EnergySpeed(const GroupEnergy& g, const btRigidBody& b) {
    double mass = BodyMass(b);
    if (!(mass > 0.0) || !(g.mass > 0.0)) return std::numeric_limits<float>::max();
    btVector3 centre = g.momentum / static_cast<btScalar>(g.mass);
    double centreEnergy = 0.5 * g.mass * static_cast<double>(centre.length2());
    double internal = std::max(0.0, g.kinetic - centreEnergy);
    double aboutCentre = centre.length() + std::sqrt(2.0 * internal / mass);
    double alone = std::sqrt(2.0 * g.kinetic / mass);
    return static_cast<float>(std::min(aboutCentre, alone));
}

} // namespace

// The safety net under every contact, joint and wheel: in one step a body ends no faster than twice the
// fastest start speed among the bodies it touches, directly or through others (a light body struck by a
// heavy one leaves at up to twice its speed), plus what gravity and a car's own drive add. Nor may a body
// carry away more kinetic energy than its whole group of touching bodies had at the start (two cars at
// 25 m/s that meet leave neither faster than 25·√2 m/s), unless something outside the group's own energy
// (a kinematic mover, a spinning tyre) drove it. Anything beyond is energy the solver made up (a body
// pushed out of another, soft contacts squeezed); it is taken off, and the body named once in the log.
void PhysicsWorldImpl::LimitContactGains(float dt) {
    constexpr float kDriveAllowance = 2.0f; // m/s a step: a car's wheels and springs at their hardest
    const size_t n = bodies.size();
    std::vector<size_t> group(n);
    std::vector<float> fastest(n);
    // The fastest speed something outside the group's own energy could give it, m/s: twice a kinematic
    // mover's (a bounce off it), a tyre's contact patch (a drag, never more).
    std::vector<float> driven(n, 0.0f);
    std::vector<GroupEnergy> energy(n); // each group's at the start of the step
    for (size_t i = 0; i < n; ++i) {
        group[i] = i;
        bodies[i]->state()->order = i;
        fastest[i] = bodies[i]->state()->startLinear.length();
        const btRigidBody& b = *bodies[i]->state()->body;
        const btVector3& v = bodies[i]->state()->startLinear;
        double mass = BodyMass(b);
        // The spin from before the wheels pushed: what they add in the step is not energy the group had.
        energy[i] = {mass, v * static_cast<btScalar>(mass),
                     0.5 * mass * static_cast<double>(v.length2()) +
                         SpinEnergy(b, bodies[i]->state()->startAngular)};
    }
    auto root = [&group](size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    auto bodyIndex = [](const btCollisionObject* o) -> long {
        if (!o || o->getUserIndex() != static_cast<int>(ObjectKind::Body) || !o->getUserPointer()) return -1;
        const auto* s = static_cast<const BodyState*>(o->getUserPointer());
        return s->owner->settings().isKinematic ? -1 : static_cast<long>(s->order);
    };
    // Bodies that touch share a group; a kinematic body or moving static object adds its own speed only.
    auto touch = [&](const btCollisionObject* a, const btCollisionObject* b) {
        long ia = bodyIndex(a), ib = bodyIndex(b);
        if (ia >= 0 && ib >= 0) {
            size_t ra = root(static_cast<size_t>(ia)), rb = root(static_cast<size_t>(ib));
            if (ra != rb) {
                group[ra] = rb;
                fastest[rb] = std::max(fastest[rb], fastest[ra]);
                driven[rb] = std::max(driven[rb], driven[ra]);
                energy[rb].Add(energy[ra]);
            }
            return;
        }
        long dynamicSide = ia >= 0 ? ia : ib;
        const btCollisionObject* other = ia >= 0 ? b : a;
        if (dynamicSide < 0 || !other) return;
        if (const btRigidBody* r = btRigidBody::upcast(other)) {
            size_t rd = root(static_cast<size_t>(dynamicSide));
            float moverSpeed = r->getLinearVelocity().length();
            fastest[rd] = std::max(fastest[rd], moverSpeed);
            driven[rd] = std::max(driven[rd], 2.0f * moverSpeed);
        }
    };
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() > 0) touch(m->getBody0(), m->getBody1());
    }
    for (const auto& v : vehicles) {
        if (!v->body()->state()) continue;
        for (WheelCollider* w : v->wheels()) {
            WheelState* ws = w->state();
            Rigidbody* ground =
                ws && ws->grounded && ws->hit.collider ? ws->hit.collider->attachedRigidbody() : nullptr;
            if (!ground || !ground->state()) continue;
            touch(ground->state()->body.get(), v->body()->state()->body.get());
            // A spinning tyre may drag what it stands on up to the speed of its contact patch (the engine's
            // work, not the solver's): the hub's speed less the rim's. A tyre rolling with the body under it
            // (a car landed on another) drags nothing.
            size_t g = root(ground->state()->order);
            const Vector3& forward = ws->hit.forwardDir;
            btVector3 patch = v->body()->state()->startLinear -
                              btVector3(forward.x, forward.y, forward.z) * (ws->omega * w->radius());
            float patchSpeed = patch.length();
            fastest[g] = std::max(fastest[g], patchSpeed);
            driven[g] = std::max(driven[g], patchSpeed);
        }
    }
    for (Joint* j : joints) {
        JointState* js = j->state();
        if (!js || !js->constraint || !js->bodyA || !js->bodyA->state()) continue;
        const btCollisionObject* other =
            js->bodyB && js->bodyB->state() ? js->bodyB->state()->body.get() : nullptr;
        touch(js->bodyA->state()->body.get(), other);
    }
    const float fall = owner.gravity().magnitude() * dt;
    for (size_t i = 0; i < n; ++i) {
        Rigidbody* rb = bodies[i];
        BodyState& s = *rb->state();
        btRigidBody& b = *s.body;
        if (rb->settings().isKinematic || !b.isActive()) continue;
        float before = s.startLinear.length();
        size_t g = root(i);
        float limit = std::min(2.0f * fastest[g], std::max(EnergySpeed(energy[g], b), driven[g])) + fall +
                      kDriveAllowance;
        float now = b.getLinearVelocity().length();
        if (now <= limit) continue;
        float keep = limit / now;
        b.setLinearVelocity(b.getLinearVelocity() * keep);
        b.setAngularVelocity(b.getAngularVelocity() * keep);
        if (s.reportedGain) continue;
        s.reportedGain = true;
        Log::Error("[{0}] went from {1:.1f} to {2:.1f} m/s in one physics step; held to {3:.1f} m/s",
                   rb->name(), before, now, limit);
    }
}

} // namespace crumple
