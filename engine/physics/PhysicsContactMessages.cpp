// Contact and trigger pairs after a step, compared with the last step's, sent as enter, stay and exit
// messages.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include <algorithm>

namespace crumple {

namespace {

constexpr float kTouchDistance = 0.005f; // a manifold point this close counts as touching

// Works from a snapshot of handles, because a handler may add or destroy components while the loop
// runs. Components added meanwhile are not called, and destroyed ones are skipped.
template <typename F> void SendTo(GameObject* o, F&& call) {
    if (!o || !o->IsAlive() || o->pendingDestroy() || !o->activeInHierarchy()) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(o->components().size());
    for (auto& c : o->components())
        targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get())
            if (!c->pendingDestroy()) call(*c);
}

// The objects that hear about a collider's contacts: its body's object, and its own when that differs.
// Handles, not pointers: an earlier handler may have destroyed either side already.
template <typename F>
void SendToReceivers(const Ref<Collider>& collider, const Ref<Rigidbody>& body, F&& call) {
    Collider* c = collider.get();
    if (!c) return;
    Ref<GameObject> own(c->gameObject());
    Ref<GameObject> bodyObject(body ? body->gameObject() : nullptr);
    // The body's object hears first; a collider on that same object is not told twice.
    if (bodyObject) SendTo(bodyObject.get(), call);
    if (own && own.get() != bodyObject.get()) SendTo(own.get(), call);
}

enum class Phase { Enter, Stay, Exit };

// Velocity of a point on the body: linear plus spin crossed with the arm from the centre of mass.
// It uses the stored preLinear and preAngular, not the body's present velocity. A spin of 2 rad/s
// about y gives a point 1.5 m along x a speed of 3 m/s. No body counts as standing still.
btVector3 PointVelocity(const Rigidbody* rb, const btVector3& p) {
    if (!rb || !rb->state()) return btVector3(0, 0, 0);
    const BodyState& s = *rb->state();
    return s.preLinear + s.preAngular.cross(p - s.body->getCenterOfMassPosition());
}

// Gives one side's view of a pair; for B the colliders trade places and normals and impulses
// change sign.
Collision MakeCollision(const PairRecord& r, bool forA) {
    Collision col;
    Collider* self = forA ? r.colliderA.get() : r.colliderB.get();
    Collider* other = forA ? r.colliderB.get() : r.colliderA.get();
    Rigidbody* selfBody = forA ? r.bodyA.get() : r.bodyB.get();
    Rigidbody* otherBody = forA ? r.bodyB.get() : r.bodyA.get();
    col.collider = other;
    col.thisCollider = self;
    col.rigidbody = otherBody;
    btVector3 impulse(0, 0, 0);
    btVector3 relative(0, 0, 0);
    for (const PairPoint& p : r.points) {
        ContactPoint cp;
        btVector3 mid = (p.onA + p.onB) * 0.5f;
        cp.point = FromBt(mid);
        cp.normal = FromBt(forA ? p.normalOnB : -p.normalOnB);
        cp.separation = p.distance;
        cp.thisCollider = self;
        cp.otherCollider = other;
        col.contacts.push_back(cp);
        impulse += forA ? p.impulseOnA : -p.impulseOnA;
        // Other minus self: falling at 10 m/s onto something at rest gives 10 m/s upwards.
        relative += PointVelocity(otherBody, mid) - PointVelocity(selfBody, mid);
    }
    // Velocity is averaged over the points while impulse stays a sum. An exit has no points, so
    // the test avoids dividing by zero and both stay zero.
    if (!r.points.empty()) relative /= static_cast<btScalar>(r.points.size());
    col.impulse = FromBt(impulse);
    col.relativeVelocity = FromBt(relative);
    return col;
}

void Deliver(const PairRecord& r, Phase phase) {
    // If either collider is gone, neither side gets the message, not even an exit.
    if (!r.colliderA || !r.colliderB) return;
    if (r.trigger) {
        auto send = [phase](const Ref<Collider>& other) {
            return [phase, other](Component& c) {
                // Looked up again for each component, since the handler before it may have
                // destroyed the other collider.
                Collider* o = other.get();
                if (!o) return;
                if (phase == Phase::Enter)
                    c.OnTriggerEnter(*o);
                else if (phase == Phase::Stay)
                    c.OnTriggerStay(*o);
                else
                    c.OnTriggerExit(*o);
            };
        };
        SendToReceivers(r.colliderA, r.bodyA, send(r.colliderB));
        SendToReceivers(r.colliderB, r.bodyB, send(r.colliderA));
        return;
    }
    auto send = [phase](Collision col) {
        return [phase, col = std::move(col)](Component& c) {
            if (phase == Phase::Enter)
                c.OnCollisionEnter(col);
            else if (phase == Phase::Stay)
                c.OnCollisionStay(col);
            else
                c.OnCollisionExit(col);
        };
    };
    SendToReceivers(r.colliderA, r.bodyA, send(MakeCollision(r, true)));
    // Tested again because A's handlers have just run and may have destroyed B.
    if (r.colliderB) SendToReceivers(r.colliderB, r.bodyB, send(MakeCollision(r, false)));
}

} // namespace

// Gathers the touching pairs from Bullet's manifolds into a sorted map, then compares it with the
// last step's map to choose the messages.
void PhysicsWorldImpl::CollectAndSendMessages() {
    std::map<PairKey, PairRecord> current;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Triggers need real overlap. Solid pairs count within the touch distance, or further
            // apart if the solver pushed: a 0.02 gap counts only with an impulse.
            bool touching = trigger ? pt.getDistance() < 0.0f
                                    : (pt.getDistance() <= kTouchDistance || pt.getAppliedImpulse() > 0.0f);
            if (!touching) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // An object can lack contact response without being a trigger; such pairs send
            // nothing.
            if (trigger && !c0->isTrigger() && !c1->isTrigger()) continue;
            // Ordering by instance id gives a pair the same key whichever way round Bullet lists
            // it. Ids 9 and 4 give key {4, 9}, with c1 as side A.
            bool swap = InstanceIdOf(c1) < InstanceIdOf(c0);
            PairKey key{InstanceIdOf(swap ? c1 : c0), InstanceIdOf(swap ? c0 : c1)};
            PairRecord& rec = current[key];
            // Several points and manifolds can feed one record; the first fills in who is
            // involved.
            if (!rec.colliderA) {
                rec.colliderA = swap ? c1 : c0;
                rec.colliderB = swap ? c0 : c1;
                rec.bodyA = BodyOf(swap ? o1 : o0);
                rec.bodyB = BodyOf(swap ? o0 : o1);
                rec.trigger = trigger;
            }
            if (trigger) continue;
            PairPoint p;
            // This is the impulse on object 0, as the normal points from object 1 towards it; it
            // is negated below when the sides are swapped.
            btVector3 impulse0 = pt.m_normalWorldOnB * pt.getAppliedImpulse() +
                                 pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                 pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2;
            p.onA = swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
            p.onB = swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
            p.normalOnB = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            p.distance = pt.getDistance();
            p.impulseOnA = swap ? -impulse0 : impulse0;
            rec.points.push_back(p);
        }
    }
    // Merge walk over the two sorted maps: enter, stay, exit in pair order.
    std::map<PairKey, PairRecord> previous = std::move(previousPairs);
    // Stored before any handler runs, and copied because the walk below still reads current.
    previousPairs = current;
    auto pit = previous.begin();
    auto cit = current.begin();
    while (pit != previous.end() || cit != current.end()) {
        // With {1,2} and {3,4} before and {3,4} and {5,6} now, the walk sends exit, stay, enter.
        if (cit == current.end() || (pit != previous.end() && pit->first < cit->first)) {
            PairRecord gone = pit->second;
            gone.points.clear(); // the colliders no longer touch
            Deliver(gone, Phase::Exit);
            ++pit;
        } else if (pit == previous.end() || cit->first < pit->first) {
            Deliver(cit->second, Phase::Enter);
            ++cit;
        } else {
            Deliver(cit->second, Phase::Stay);
            ++pit;
            ++cit;
        }
    }
}

} // namespace crumple
