// The per-step limit on the speed contacts, joints and wheels can add to a body.
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelVehicle.h"
#include <algorithm>
#include <cmath>

namespace crumple {

// The safety net under every contact, joint and wheel: in one step a body ends no faster than twice the
// fastest start speed among the bodies it touches, directly or through others (a light body struck by a
// heavy one leaves at up to twice its speed), plus what gravity and a car's own drive add. Anything beyond
// is energy the solver made up (a body pushed out of another, soft contacts squeezed); it is taken off, and
// the body named once in the log.
void PhysicsWorldImpl::LimitContactGains(float dt) {
    constexpr float kDriveAllowance = 2.0f; // m/s a step: a car's wheels and springs at their hardest
    const size_t n = bodies.size();
    std::vector<size_t> group(n);
    std::vector<float> fastest(n);
    for (size_t i = 0; i < n; ++i) {
        group[i] = i;
        bodies[i]->state()->order = i;
        fastest[i] = bodies[i]->state()->startLinear.length();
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
            }
            return;
        }
        long dynamicSide = ia >= 0 ? ia : ib;
        const btCollisionObject* other = ia >= 0 ? b : a;
        if (dynamicSide < 0 || !other) return;
        if (const btRigidBody* r = btRigidBody::upcast(other)) {
            size_t rd = root(static_cast<size_t>(dynamicSide));
            fastest[rd] = std::max(fastest[rd], r->getLinearVelocity().length());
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
            // A spinning tyre may fling what it stands on at its rim speed (the engine's work, not the
            // solver's).
            size_t g = root(ground->state()->order);
            fastest[g] = std::max(fastest[g], std::fabs(ws->omega) * w->radius());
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
        float limit = 2.0f * fastest[root(i)] + fall + kDriveAllowance;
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
