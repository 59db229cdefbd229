// The physics world's set-up (pair filter, material combination) and the start of each step's sync.
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelVehicle.h" // the vehicles it owns
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {
namespace {

// A body may carry many colliders, and the first one's material stands for all of them. Gives null
// for an object without a user pointer or a body without colliders, and the callers then fall back
// to Bullet's own values.
const PhysicMaterial* MaterialOf(const btCollisionObject* o) {
    if (!o || !o->getUserPointer()) return nullptr;
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        return s->colliders.empty() ? nullptr : &s->colliders.front()->material();
    }
    return &static_cast<const ColliderState*>(o->getUserPointer())->owner->material();
}

// Friction and bounciness combine as the colliders' materials say (Bullet would multiply them).
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial* ma = MaterialOf(a);
    const PhysicMaterial* mb = MaterialOf(b);
    // If either side has no material, the result is Bullet's usual product: 0.5 and 0.8 give 0.4.
    if (!ma || !mb) return a->getFriction() * b->getFriction();
    return PhysicMaterial::Combine(ma->dynamicFriction, mb->dynamicFriction, ma->frictionCombine,
                                   mb->frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicMaterial* ma = MaterialOf(a);
    const PhysicMaterial* mb = MaterialOf(b);
    if (!ma || !mb) return a->getRestitution() * b->getRestitution();
    return PhysicMaterial::Combine(ma->bounciness, mb->bounciness, ma->bounceCombine, mb->bounceCombine);
}

} // namespace

// Collects what the pair filter needs to know about a Bullet object, whichever state type its user
// pointer leads to. An object without a user pointer keeps the ObjectInfo defaults.
ObjectInfo Describe(const btCollisionObject* o) {
    ObjectInfo info;
    if (!o->getUserPointer()) return info;
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(o->getUserPointer());
        info.layer = s->layer;
        info.body = s->owner;
        info.mover = true;
        info.detect = s->owner->detectCollisions();
        return info;
    }
    auto* s = static_cast<const ColliderState*>(o->getUserPointer());
    info.layer = s->layer;
    info.body = s->body;
    info.trigger = s->trigger;
    info.character = dynamic_cast<const CharacterController*>(s->owner) != nullptr;
    // A separate collider object counts as moving when it belongs to a body or is a character;
    // otherwise it is static.
    info.mover = s->body || info.character;
    // The detection switch sits on the body, so a collider without one has detection on.
    info.detect = !s->body || s->body->detectCollisions();
    return info;
}

namespace {

// Decides which overlapping boxes become pairs. Bullet asks it when an overlap is found, and
// PurgeFilteredPairs asks it again about pairs already stored, so its answer should depend only on
// current state.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(PhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        ObjectInfo a = Describe(o0), b = Describe(o1);
        // Two things that cannot move need no contact between them.
        if (!a.mover && !b.mover) return false;
        if (!a.detect || !b.detect) return false;
        // Colliders that belong to one body do not meet each other or the body itself.
        if (a.body && a.body == b.body) return false;
        if (a.body && b.body && !world_.BodiesCollide(*a.body, *b.body)) return false;
        // The character mover sweeps against static geometry itself.
        if ((a.character && !b.mover && !b.trigger) || (b.character && !a.mover && !a.trigger)) return false;
        return world_.LayersCollide(a.layer, b.layer);
    }

private:
    PhysicsWorld& world_;
};

} // namespace

// A cheap fingerprint of the transforms from one node up to, but not including, stopAt; with a
// null stopAt it runs to the root. The added 1 makes the length of the chain count even where
// versions are 0: one such transform gives 1, two give 2. Overflow simply wraps, as the sum is
// unsigned.
unsigned PoseSignature(const Transform* from, const Transform* stopAt) {
    unsigned sum = 0;
    for (const Transform* t = from; t && t != stopAt; t = t->parent())
        sum += t->version() * 2654435761u + 1u;
    return sum;
}

int InstanceIdOf(const Collider* c) {
    return c ? c->GetInstanceID() : 0;
}

namespace {
// Marks (in Bullet's spare user index) a static collider whose broadphase box is its current one.
constexpr int kStaticBoxKnown = 0x5b0c;
} // namespace

// Spares static colliders the box calculation after their first update. Whatever moves or reshapes
// such a collider in place has to change its user index 3, or the old box stays in use.
void StaticsStillWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
        // Rigid bodies have another internal type, so even a static one takes the ordinary path.
        const bool staticCollider =
            o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->isStaticObject();
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (staticCollider && proxy && o->getUserIndex3() == kStaticBoxKnown) {
            // Copies, because setAabb takes its arguments by reference and may write to these same
            // proxy fields.
            const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
            m_broadphasePairCache->setAabb(proxy, lo, hi, m_dispatcher1);
            continue;
        }
        updateSingleAabb(o);
        if (staticCollider) o->setUserIndex3(kStaticBoxKnown);
    }
}

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o) : owner(o) {
    world = std::make_unique<StaticsStillWorld>(&dispatcher, &broadphase, &solver, &config);
    filter = std::make_unique<PairFilter>(o);
    // The pair cache keeps only a raw pointer, so the filter is owned by this object.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    // Sleeping objects then keep their boxes, which updateAabbs relies on to skip them.
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // These hooks are global variables in Bullet, so they apply to all worlds in the process, not
    // just this one.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

// Defined here, where WheelVehicle is a complete type, as destroying the owned vehicles requires.
PhysicsWorldImpl::~PhysicsWorldImpl() = default;

// Bullet puts a body's origin at its centre of mass, so the local centre is carried through the
// object's pose. An unrotated object at height 1 with its centre 0.5 above gives an origin at 1.5.
btTransform PhysicsWorldImpl::BodyWorldTransform(const Rigidbody& rb) const {
    Transform* t = rb.transform();
    btTransform pose = ToBt(t->position(), t->rotation().normalized());
    pose.setOrigin(pose(ToBt(rb.centerOfMass())));
    return pose;
}

void PhysicsWorldImpl::WriteBodyPose(Rigidbody& rb) {
    BodyState& s = *rb.state();
    const btTransform& w = s.body->getWorldTransform();
    // Undoes the shift of BodyWorldTransform: 1.5 less 0.5 gives height 1 again. It uses the
    // centre last applied to the Bullet body, since the component's value may have changed without
    // having been applied yet.
    btVector3 objectPos = w.getOrigin() - quatRotate(w.getRotation(), ToBt(s.appliedCom));
    rb.transform()->SetPositionAndRotation(FromBt(objectPos), FromBt(w.getRotation()));
    // Read after the write, so that the stored version includes this change and it does not look
    // like a move made by game code.
    s.transformVersion = rb.transform()->version();
}

btTransform ShapeWorldPose(const Collider& c, Vector3 center) {
    Transform* t = c.transform();
    return ToBt(t->TransformPoint(center), t->rotation().normalized());
}

Collider* PhysicsWorldImpl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object || !object->getUserPointer()) return nullptr;
    if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* s = static_cast<const BodyState*>(object->getUserPointer());
        if (s->colliders.empty()) return nullptr;
        // Child shapes are matched to colliders by position, so the body's shape must keep the
        // order of this list. An index outside it, such as -1 where Bullet reports no child, falls
        // back to the first collider.
        if (childIndex < 0 || childIndex >= static_cast<int>(s->colliders.size()))
            return s->colliders.front();
        return s->colliders[childIndex];
    }
    return static_cast<const ColliderState*>(object->getUserPointer())->owner;
}

Rigidbody* PhysicsWorldImpl::BodyOf(const btCollisionObject* object) const {
    if (!object || !object->getUserPointer()) return nullptr;
    if (object->getUserIndex() == static_cast<int>(ObjectKind::Body))
        return static_cast<const BodyState*>(object->getUserPointer())->owner;
    // May be null: a collider object of its own need not belong to a body.
    return static_cast<const ColliderState*>(object->getUserPointer())->body;
}

void PhysicsWorldImpl::Sync(float dt) {
    lastDt = dt;
    // Done first, so that the loops below work on bodies and collider objects that are up to date.
    if (structureDirty) RebuildStructure();
    // Bodies come parents first: a body below one that game code moved (a loose panel on its hinge when the
    // car is reset) goes with it, or its joint would yank it back across the distance in one step.
    std::vector<Rigidbody*> moved;
    for (Rigidbody* rb : bodies) {
        if (SyncBodyIn(*rb, dt)) {
            moved.push_back(rb);
            continue;
        }
        // Followers join the list too, so a move passes down through several levels. The break
        // lets a body follow only one ancestor, the first in the list.
        for (Rigidbody* parent : moved)
            if (rb->transform()->IsChildOf(parent->transform())) {
                FollowMovedParent(*rb, *parent);
                moved.push_back(rb);
                break;
            }
    }
    // Only colliders with a Bullet object of their own; those within a body move with it.
    for (Collider* c : colliders)
        if (c->colliderState() && c->colliderState()->object) SyncStandaloneIn(*c);
    if (structureDirty) RebuildStructure(); // a scale change found while syncing
}

namespace {
struct FilteredPairPurge : public btOverlapCallback {
    const btOverlapFilterCallback& filter;
    explicit FilteredPairPurge(const btOverlapFilterCallback& f) : filter(f) {}
    bool processOverlap(btBroadphasePair& pair) override {
        return !filter.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1); // true removes the pair
    }
};
} // namespace

// Bullet consults the filter only when it adds a pair, so after a rule is tightened the stored
// pairs have to be checked again here.
void PhysicsWorldImpl::PurgeFilteredPairs() {
    FilteredPairPurge purge(*filter);
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
}

void PhysicsWorldImpl::PrepareQuery(bool syncTransforms) {
    // By default a query with nothing pending ends here, without switching any poses.
    if (!syncTransforms && !structureDirty) return;
    PhysicsPoseScope physicsPoses(*this);
    // Sync rebuilds a dirty structure itself, so the line below serves queries that do not push
    // transforms.
    if (syncTransforms) return Sync(lastDt);
    if (structureDirty) RebuildStructure();
}

// Finds the nearest body on the collider's own object or above it. Bodies of another world, or
// without state, are passed over and the search goes on upwards. A character controller belongs to
// no body, even below one.
Rigidbody* ResolveBody(const Collider& c, const PhysicsWorld& w) {
    if (dynamic_cast<const CharacterController*>(&c)) return nullptr;
    for (GameObject* o = c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->world() == &w && rb->state()) return rb;
    return nullptr;
}

} // namespace crumple
