// Ray and box queries for game code, and the wheels' rays against a box's candidates.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RayShapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>

namespace crumple {

namespace {

// Answers ray and box questions about the Bullet world. RayQuery sends a ray through RayCallback,
// which keeps either the nearest hit or one per collider, and BoxQuery collects overlaps through
// OverlapCallback. Wheel rays take two stages: CollectRayCandidates gathers the objects in a box,
// then RayAgainst tries a ray on that list, by arithmetic for planes, boxes and spheres and
// through Bullet for other shapes. On these paths ColliderOf turns Bullet's object and child index
// back into a collider, whose layer is then checked against the mask.
constexpr float kMaxRayLength = 1.0e5f;

struct RayCallback : public btCollisionWorld::RayResultCallback {
    const PhysicsWorldImpl& w;
    int mask;
    bool triggers;
    const btCollisionObject* ignoreBody;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all;
    RaycastHit best;
    bool found = false;

    RayCallback(const PhysicsWorldImpl& world, int m, bool t, const btCollisionObject* ignore, btVector3 f,
                btVector3 e, float len, std::vector<RaycastHit>* out)
        : w(world), mask(m), triggers(t), ignoreBody(ignore), from(f), to(e), length(len), all(out) {
        // Triangle meshes are hit from both sides: Bullet's plane reports its faces as back faces.
        m_flags = 0;
    }

    // Layers and triggers can't be judged yet: one compound may hold several colliders, and which
    // one is struck is known only at the hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != ignoreBody && o->getUserPointer() != nullptr;
    }

    // Returning the closest fraction unchanged drops a hit without shortening the ray, so the
    // search goes on behind it.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet puts the child's index in the triangle field; -1 stands for no
        // child.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = w.ColliderOf(r.m_collisionObject, child);
        if (!c || !((mask >> c->layer()) & 1)) return m_closestHitFraction;
        if (c->isTrigger() && !triggers) return m_closestHitFraction;
        if (ignoreBody) {
            // Compares by Rigidbody as well, so a hit that maps to the ignored body through a
            // different collision object is dropped too.
            Rigidbody* hb = w.BodyOf(r.m_collisionObject);
            if (hb && hb->state() && hb->state()->body.get() == ignoreBody) return m_closestHitFraction;
        }
        // A ray that starts inside a collider does not hit it (Bullet reports it at distance 0).
        if (r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = FromBt(n.normalized());
        // Right only if length is the distance between from and to: fraction 0.25 of a ray of 40
        // is 10.
        hit.distance = r.m_hitFraction * length;
        hit.collider = c;
        hit.rigidbody = w.BodyOf(r.m_collisionObject);
        // Only concave shapes report a real triangle. On a compound the same field holds the child
        // index, which must not reach callers as a triangle.
        bool concave = r.m_collisionObject->getCollisionShape()->isConcave();
        hit.triangleIndex = concave && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        m_collisionObject = r.m_collisionObject;
        // The fraction isn't shortened in this mode, since hits further along are wanted as well.
        if (all) {
            // One entry per collider, the nearest (a plane can report twice).
            for (RaycastHit& h : *all)
                if (h.collider.get() == c) {
                    if (hit.distance < h.distance) h = hit;
                    return m_closestHitFraction;
                }
            all->push_back(hit);
            return m_closestHitFraction;
        }
        if (!found || hit.distance < best.distance) {
            best = hit;
            found = true;
            // Shortening the reach lets Bullet pass over whatever lies beyond this hit.
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

} // namespace

namespace {

struct CandidateCollector : public btBroadphaseAabbCallback {
    const btCollisionObject* ignore;
    std::vector<const btCollisionObject*>& out;
    CandidateCollector(const btCollisionObject* i, std::vector<const btCollisionObject*>& o)
        : ignore(i), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers have no contact response, so they never become ground for a wheel.
        if (o != ignore && o->getUserPointer() && o->hasContactResponse()) out.push_back(o);
        return true;
    }
};

} // namespace

void PhysicsWorldImpl::CollectRayCandidates(const btVector3& aabbMin, const btVector3& aabbMax,
                                            const btCollisionObject* ignore,
                                            std::vector<const btCollisionObject*>& out) {
    // The list is emptied but keeps its storage, so a caller can reuse one vector without
    // allocating again.
    out.clear();
    CandidateCollector collector(ignore, out);
    broadphase.aabbTest(aabbMin, aabbMax, collector);
    // A body told to ignore the vehicle (its own lost wheel) is not ground for its wheels either.
    if (Rigidbody* self = ignore ? Describe(ignore).body : nullptr)
        std::erase_if(out, [&](const btCollisionObject* o) {
            Rigidbody* other = Describe(o).body;
            return other && !owner.BodiesCollide(*self, *other);
        });
    // Broadphase order depends on tree balancing; the nearest hit does not, ties aside: keep it stable.
    std::sort(out.begin(), out.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        // The index differs for each object in the world, so the order is fully determined.
        // RayAgainst keeps the earlier of two equally near hits, which makes this order settle
        // ties.
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
}

namespace {

// The plane, box or sphere entry of a ray, by arithmetic; false for every other shape (and for a miss).
bool AnalyticEntry(const btCollisionObject& o, const btVector3& from, const btVector3& dir, float length,
                   RayEntry& entry, bool& analytic) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    // Two answers are given: `analytic` says the shape was handled here, the return value whether
    // it was hit. RayAgainst needs both to tell a miss from a shape it must pass to Bullet.
    analytic = true;
    switch (shape->getShapeType()) {
    case STATIC_PLANE_PROXYTYPE: {
        auto* plane = static_cast<const btStaticPlaneShape*>(shape);
        btVector3 n = t.getBasis() * plane->getPlaneNormal();
        // Moves the plane into world space. With an upward normal, local constant 0 and the object
        // at height 2, the constant is 2; a ray going down from height 5 then meets it at (2 - 5)
        // / -1 = 3.
        float constant = plane->getPlaneConstant() + n.dot(t.getOrigin());
        float along = n.dot(dir);
        // A ray running along the plane would divide by almost zero below.
        if (std::fabs(along) < 1e-8f) return false;
        float distance = (constant - n.dot(from)) / along;
        if (distance <= RayShapes::kInsideDistance || distance >= length) return false;
        entry.distance = distance;
        // The normal is turned to face the ray's start, so a plane hit from behind still pushes
        // back towards it.
        entry.normal = along < 0 ? n : -n;
        return true;
    }
    case BOX_SHAPE_PROXYTYPE:
        return RayShapes::Box(t, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, dir,
                              length, entry);
    case SPHERE_SHAPE_PROXYTYPE:
        return RayShapes::Sphere(t.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(), from,
                                 dir, length, entry);
    default:
        analytic = false;
        return false;
    }
}

} // namespace

bool PhysicsWorldImpl::RayAgainst(const std::vector<const btCollisionObject*>& candidates,
                                  const btVector3& from, const btVector3& dir, float length, int layerMask,
                                  RawRayHit& hit) {
    bool found = false;
    // Shrinks with each accepted hit and serves as the ray's length from then on, so later
    // candidates only count when nearer. If nothing is found, `hit` is left as it was.
    float best = length;
    for (const btCollisionObject* o : candidates) {
        const btCollisionShape* shape = o->getCollisionShape();
        // The candidates share the whole car's box; most miss this one ray's path by their own bounds.
        if (shape->getShapeType() != STATIC_PLANE_PROXYTYPE) {
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (proxy && !RayShapes::MeetsBounds(from, dir, best, proxy->m_aabbMin, proxy->m_aabbMax))
                continue;
        }
        RayEntry entry;
        bool analytic = false;
        if (AnalyticEntry(*o, from, dir, best, entry, analytic)) {
            Collider* c = ColliderOf(o, -1);
            if (!c || !((layerMask >> c->layer()) & 1) || entry.distance >= best) continue;
            best = entry.distance;
            found = true;
            hit.point = from + dir * entry.distance;
            hit.normal = entry.normal;
            hit.distance = entry.distance;
            hit.collider = c;
            hit.body = BodyOf(o);
            continue;
        }
        if (analytic) continue;
        btVector3 shortTo = from + dir * best;
        // The callback's length has to match the shortened ray, as it turns fractions into
        // distances: with best 2, fraction 0.5 is 1. Nothing is ignored here because the
        // candidates were already filtered.
        RayCallback cb(*this, layerMask, false, nullptr, from, shortTo, best, nullptr);
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), shortTo);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), shape,
                                        o->getWorldTransform(), cb);
        if (!cb.found || cb.best.distance >= best) continue;
        best = cb.best.distance;
        hit.point = ToBt(cb.best.point);
        hit.normal = ToBt(cb.best.normal);
        hit.distance = cb.best.distance;
        hit.collider = cb.best.collider.get();
        hit.body = cb.best.rigidbody.get();
        found = true;
    }
    return found;
}

namespace {

struct OverlapCallback : public btCollisionWorld::ContactResultCallback {
    const PhysicsWorldImpl& w;
    const btCollisionObject& probe;
    int mask;
    bool triggers;
    std::vector<Ref<Collider>>& out;

    OverlapCallback(const PhysicsWorldImpl& world, const btCollisionObject& p, int m, bool t,
                    std::vector<Ref<Collider>>& o)
        : w(world), probe(p), mask(m), triggers(t), out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (cp.getDistance() > 0.0f) return 0.0f; // within the margins only
        // Bullet may hand over the probe on either side, so the other side's object and child
        // index are picked to match.
        bool probeFirst = a->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? b->getCollisionObject() : a->getCollisionObject();
        Collider* c = w.ColliderOf(other, probeFirst ? indexB : indexA);
        if (!c || !((mask >> c->layer()) & 1) || (c->isTrigger() && !triggers)) return 0.0f;
        // A collider touching the box at several points is reported several times but listed once.
        for (const Ref<Collider>& seen : out)
            if (seen.get() == c) return 0.0f;
        out.emplace_back(c);
        return 0.0f;
    }
};

} // namespace

void PhysicsWorldImpl::BoxQuery(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                bool hitTriggers, std::vector<Ref<Collider>>& out) {
    // A NaN or infinite box would reach Bullet's bounds, so it finds nothing instead.
    if (!center.IsFinite() || !halfExtents.IsFinite()) return;
    // Zero or negative half extents are raised to 0.001, so a flat query box still has volume.
    btBoxShape box(ToBt(Vector3::Max(halfExtents, Vector3::one() * 0.001f)));
    // The probe is never added to the world, so it can live on the stack for this one call.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(ToBt(center, orientation.normalized()));
    OverlapCallback callback(*this, probe, layerMask, hitTriggers, out);
    world->contactTest(&probe, callback);
}

bool PhysicsWorldImpl::RayQuery(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                bool hitTriggers, std::vector<RaycastHit>* all, RaycastHit* nearest,
                                const btCollisionObject* ignoreBody) {
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return false;
    float len = direction.magnitude();
    // A direction this short can't be normalised dependably, so it counts as no ray.
    if (len < 1e-6f || maxDistance <= 0.0f) return false;
    Vector3 dir = direction / len;
    // An infinite maxDistance is allowed and capped here. As the direction is normalised, (0,0,5)
    // with maxDistance 10 reaches 10, not 50.
    float length = std::min(maxDistance, kMaxRayLength);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(*this, layerMask, hitTriggers, ignoreBody, from, to, length, all);
    world->rayTest(from, to, cb);
    // The list isn't cleared first, so entries already in it count towards the result. `nearest`
    // isn't written in this mode.
    if (all) return !all->empty();
    // A caller that only asks whether something is hit may pass null; on a miss `nearest` keeps
    // its old value.
    if (cb.found && nearest) *nearest = cb.best;
    return cb.found;
}

} // namespace crumple
