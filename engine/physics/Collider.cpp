/*
 * Ties a collider to the physics world: enabling registers it with the current world, while
 * disabling, destroying or deleting it removes it. Setters store the value and then notify the
 * world through ColliderChanged; without a world the value is simply kept. Bounds and body lookups
 * read state_ and fall back to the scene objects when it is empty.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace crumple {

// Copies settings only; world_ and state_ start empty, so the copy has to register through its own
// OnEnable.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger_(other.isTrigger_), material_(other.material_) {}

Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (world_) world_->ColliderChanged(this);
}

void Collider::SetMaterial(const PhysicMaterial& material) {
    material_ = material;
    if (world_) world_->ColliderChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The body recorded in the state wins; otherwise the search starts at the own object and
    // climbs to the root.
    if (state_ && state_->body) return state_->body;
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (auto* rb = o->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

int Collider::layer() const {
    return gameObject() ? gameObject()->layer() : 0;
}

Bounds Collider::bounds() const {
    Vector3 position = transform() ? transform()->position() : Vector3::zero();
    if (!state_ || !state_->shape) return Bounds(position, Vector3::zero());
    Transform* t = transform();
    Vector3 s = t->lossyScale();
    Vector3 c = shapeCenter();
    // The pose carries no scale, because CreateShape has already baked it into the shape.
    btTransform pose = ToBt(t->TransformPoint(c), t->rotation());
    (void)s;
    btVector3 mn, mx;
    state_->shape->getAabb(pose, mn, mx);
    Bounds b;
    b.SetMinMax(FromBt(mn), FromBt(mx));
    return b;
}

void Collider::OnEnable() {
    if (world_) return;
    world_ = PhysicsWorld::Current();
    if (world_) world_->AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::MarkShapeDirty() {
    if (state_) state_->shapeDirty = true;
    if (world_) world_->ColliderChanged(this);
}

} // namespace crumple
