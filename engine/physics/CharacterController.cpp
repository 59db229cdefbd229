/*
 * Moves a capsule through the Bullet world by sweeping it and placing it where the sweeps end.
 * Move splits the motion into horizontal and vertical parts, lifts the capsule by the step height
 * if it may step, slides it sideways, then lowers it to find the ground; a lifted try that lands
 * badly is repeated without the lift. The resulting flags are kept, and SimpleMove reads them to
 * decide whether its fall speed starts over or grows.
 */
#include "engine/physics/CharacterController.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CharacterController)
namespace {

// Limits the contacts handled in one slide; motion still left after the fourth is dropped.
constexpr int kSlideIterations = 4;

// Nearest blocking hit of a capsule sweep: solid colliders the character's layer collides with.
struct SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const PhysicsWorld& world;
    int layer;
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me,
                  const PhysicsWorld& w, int l)
        : ClosestConvexResultCallback(from, to), self(me), world(w), layer(l) {}
    // Replaces the base class's group and mask test with the world's layer rules. Objects without
    // contact response or without a user pointer do not block the sweep.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse() || !o->getUserPointer()) return false;
        int other = o->getUserIndex() == static_cast<int>(ObjectKind::Body)
                        ? static_cast<const BodyState*>(o->getUserPointer())->layer
                        : static_cast<const ColliderState*>(o->getUserPointer())->layer;
        return world.LayersCollide(layer, other);
    }
};

struct SweepResult {
    float distance = 0.0f; // how far the capsule may move
    bool hit = false;
    Vector3 normal;
    Vector3 point;
};

} // namespace

// Only settings are copied. Flags, velocity and fall speed start at their defaults, so a copy is
// not grounded until a Move of its own finds ground.
CharacterController::CharacterController(const CharacterController& o)
    : Collider(o), center_(o.center_), radius_(o.radius_), height_(o.height_), slopeLimit_(o.slopeLimit_),
      stepOffset_(o.stepOffset_), skinWidth_(o.skinWidth_), minMoveDistance_(o.minMoveDistance_) {}

CharacterController::~CharacterController() = default;

void CharacterController::SetCenter(Vector3 c) {
    if (!c.IsFinite()) return Log::Error("[{0}] CharacterController center is not finite; ignored", name());
    center_ = c;
    MarkShapeDirty();
}

void CharacterController::SetRadius(float r) {
    if (!std::isfinite(r) || r <= 0)
        return Log::Error("[{0}] CharacterController radius {1} ignored", name(), r);
    radius_ = r;
    MarkShapeDirty();
}

void CharacterController::SetHeight(float h) {
    if (!std::isfinite(h) || h <= 0)
        return Log::Error("[{0}] CharacterController height {1} ignored", name(), h);
    height_ = h;
    MarkShapeDirty();
}

// The scale is ignored, so radius and height are world metres. A height below twice the radius
// gives a sphere.
std::unique_ptr<btCollisionShape> CharacterController::CreateShape(Vector3) const {
    float r = std::max(radius_, 1e-3f);
    return std::make_unique<btCapsuleShape>(r, std::max(height_ - 2.0f * r, 0.0f));
}

bool CharacterController::SimpleMove(Vector3 speed) {
    Engine* e = Engine::TryCurrent();
    float dt = e ? e->time().deltaTime : 0.02f;
    if (!speed.IsFinite()) {
        Log::Error("[{0}] CharacterController.SimpleMove speed is not finite; ignored", name());
        return isGrounded();
    }
    float g = PhysicsWorld::Current() ? -PhysicsWorld::Current()->gravity().y : 9.81f;
    // Positive is downward. With g = 9.81 and dt = 0.02, a step from the ground starts at 0.1962
    // m/s and the next one in the air has 0.3924; speed.y plays no part.
    fallSpeed_ = isGrounded() ? g * dt : fallSpeed_ + g * dt;
    Move(Vector3(speed.x, -fallSpeed_, speed.z) * dt);
    if (isGrounded()) fallSpeed_ = 0.0f;
    return isGrounded();
}

int CharacterController::Move(Vector3 motion) {
    if (!motion.IsFinite()) {
        Log::Error("[{0}] CharacterController.Move motion is not finite; ignored", name());
        return collisionFlags_;
    }
    Transform* t = transform();
    Vector3 start = t->position();
    Engine* e = Engine::TryCurrent();
    float dt = e ? e->time().deltaTime : 0.02f;
    PhysicsWorld* w = physicsWorld();
    ColliderState* cs = colliderState();
    if (w) w->SyncTransforms();
    // With nothing to sweep, the motion is applied in full and the flags are cleared, so
    // isGrounded turns false.
    if (!w || !cs || !cs->shape || !cs->object) {
        t->SetPosition(start + motion);
        collisionFlags_ = CollisionFlags::None;
        velocity_ = dt > 0 ? motion / dt : Vector3::zero();
        return collisionFlags_;
    }
    auto* shape = static_cast<btConvexShape*>(cs->shape.get());
    const btCollisionObject* self = cs->object.get();
    btDiscreteDynamicsWorld& bw = *w->impl().world;
    int layer = gameObject()->layer();
    float skin = std::max(skinWidth_, 1e-3f);
    // Slopes are judged by the upward part of the normal: a 45° limit gives 0.707, so a 30° slope
    // (0.866) is walkable and a 60° one (0.5) counts as a wall.
    float cosSlope = std::cos(slopeLimit_ * Mathf::Deg2Rad);
    btQuaternion rot = ToBt(t->rotation().normalized());

    // Shape centre in world space, moved by sweeps.
    Vector3 centre = t->TransformPoint(center_);
    auto sweep = [&](Vector3 from, Vector3 delta) {
        SweepResult r;
        r.distance = delta.magnitude();
        if (r.distance < 1e-6f) return r;
        btTransform a(rot, ToBt(from)), b(rot, ToBt(from + delta));
        SweepCallback cb(a.getOrigin(), b.getOrigin(), self, *w, layer);
        bw.convexSweepTest(shape, a, b, cb, 0.0f);
        if (!cb.hasHit()) return r;
        r.hit = true;
        r.normal = FromBt(cb.m_hitNormalWorld.normalized());
        r.point = FromBt(cb.m_hitPointWorld);
        // Stops a skin short of the contact: a 1 m sweep hitting halfway with skin 0.08 may move
        // 0.42. The clamp keeps a contact closer than the skin from pushing the capsule backwards.
        r.distance = std::max(0.0f, cb.m_closestHitFraction * r.distance - skin);
        return r;
    };

    int flags = CollisionFlags::None;
    Vector3 up = Vector3::up();
    float vertical = Vector3::Dot(motion, up);
    Vector3 horizontal = motion - up * vertical;
    Vector3 landPoint;
    // One full try from the starting centre. It resets pos and f itself, so it can run again after
    // a failed step; it also overwrites landPoint.
    auto attempt = [&](float stepUp, Vector3& pos, int& f, Vector3& landNormal) {
        pos = centre;
        f = CollisionFlags::None;
        float raised = 0.0f;
        if (stepUp > 0.0f) {
            SweepResult s = sweep(pos, up * stepUp);
            // Under a low ceiling this is less than stepUp, and the way down has to undo the real
            // lift.
            raised = s.distance;
            pos += up * raised;
        }
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && remaining.sqrMagnitude() > 1e-12f; ++i) {
            SweepResult s = sweep(pos, remaining);
            float len = remaining.magnitude();
            pos += remaining * (s.distance / len);
            if (!s.hit) break;
            Vector3 left = remaining * (1.0f - s.distance / len);
            Vector3 n = s.normal;
            if (Vector3::Dot(n, up) >= cosSlope) {
                // Walkable: follow the slope.
                remaining = left - n * Vector3::Dot(left, n);
            } else {
                // Wall or too steep: slide along it without climbing.
                Vector3 flat = Vector3::Normalize(n - up * Vector3::Dot(n, up));
                remaining = left - flat * Vector3::Dot(left, flat);
                // An earlier walkable slope may have turned the motion upward, and flat is
                // horizontal, so the upward part has to be removed separately.
                remaining -= up * std::max(0.0f, Vector3::Dot(remaining, up));
                f |= CollisionFlags::Sides;
            }
        }
        if (vertical > 0.0f) {
            SweepResult s = sweep(pos, up * vertical);
            pos += up * s.distance;
            if (s.hit) f |= CollisionFlags::Above;
        }
        // Undoes the lift, adds the asked fall and looks one skin further. Standing 0.08 above
        // flat ground with a 0.3 lift and a 0.02 fall, the sweep is 0.40 long, meets the ground at
        // 0.38 and returns 0.30, the old height.
        float down = raised + std::max(0.0f, -vertical) + skin;
        SweepResult s = sweep(pos, -up * down);
        pos -= up * s.distance;
        landNormal = s.hit ? s.normal : Vector3::zero();
        landPoint = s.point;
        if (s.hit && Vector3::Dot(s.normal, up) >= cosSlope - 1e-4f)
            f |= CollisionFlags::Below;
        else if (!s.hit)
            pos += up * std::min(skin, down); // nothing below: only the asked motion
    };
    Vector3 pos, landNormal;
    // A move that rises by more than the step height, such as a strong jump, does not try to step.
    bool wantsStep = stepOffset_ > 0.0f && horizontal.sqrMagnitude() > 1e-12f && vertical <= stepOffset_;
    attempt(wantsStep ? stepOffset_ : 0.0f, pos, flags, landNormal);
    // Stepping up is only kept when it lands on walkable ground, or on the edge of it: just past the
    // touched edge, in the walking direction, the surface below is walkable (a step, not a steep slope).
    if (wantsStep && Vector3::Dot(pos - centre, up) > 1e-3f && !(flags & CollisionFlags::Below)) {
        bool edge = false;
        float feet = Vector3::Dot(centre, up) - height_ * 0.5f;
        bool withinStep = Vector3::Dot(landPoint, up) - feet <= stepOffset_ + skin;
        if (landNormal.sqrMagnitude() > 0.0f && withinStep) {
            Vector3 ahead = Vector3::Normalize(horizontal) * 0.05f;
            RaycastHit probe;
            int mask = w->GetLayerCollisionMask(layer);
            // The ray starts 0.1 above the contact and 0.05 ahead of it and runs 0.2 down, so it
            // finds a surface up to 0.1 above or below the touched edge.
            edge = w->impl().RayQuery(landPoint + ahead + up * 0.1f, -up, 0.2f, mask, false, nullptr, &probe,
                                      self) &&
                   Vector3::Dot(probe.normal, up) >= cosSlope;
        }
        if (edge)
            flags |= CollisionFlags::Below;
        else
            attempt(0.0f, pos, flags, landNormal);
    }

    Vector3 moved = pos - centre;
    // Short moves are dropped but their flags are kept, so a character standing still can be found
    // grounded.
    if (moved.magnitude() < minMoveDistance_) moved = Vector3::zero();
    t->SetPosition(start + moved);
    // The collision object sits at the shape's centre, so center_ is applied again, and only after
    // the transform has its new position.
    cs->object->setWorldTransform(btTransform(rot, ToBt(t->TransformPoint(center_))));
    w->SyncTransforms();
    collisionFlags_ = flags;
    velocity_ = dt > 0 ? moved / dt : Vector3::zero();
    return flags;
}

} // namespace crumple
