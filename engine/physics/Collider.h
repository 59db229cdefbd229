#pragma once
// Base of every collider. A collider on an object with a rigid body, or below one without a body of its
// own, is part of that body (one compound shape); any other collider is static geometry. Trigger colliders
// report overlaps instead of colliding. The collider's layer is its object's layer.
#include "engine/core/Bounds.h"
#include "engine/physics/NoCopy.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldSet.h"
#include <memory>

class btCollisionShape;

namespace crumple {

class Rigidbody;
class PhysicsWorld;
struct ColliderState;

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material);

    // The body this collider belongs to (its own object's or the nearest ancestor's), or none.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider (zero-size at the object's position while it has no shape).
    Bounds bounds() const;
    int layer() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Fields(FieldSet<Collider>& f) {
        f.AddProperty("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
        f.AddProperty("material", &Collider::material, &Collider::SetMaterial);
    }

    // Physics-layer use: the shape the collider asks for, and the world's record of it.
    // The Bullet shape in the collider's own frame, with the object's world scale `scale` baked in, or null
    // when the collider has nothing to collide with (a mesh collider without a mesh).
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    // Where the shape sits in the object's frame (unscaled; the scale is applied to it by the caller).
    virtual Vector3 shapeCenter() const { return Vector3::zero(); }
    // Colliders that are not Bullet shapes (the wheel collider) opt out of the shape machinery.
    virtual bool hasShape() const { return true; }
    ColliderState* colliderState() const { return state_.get(); }

protected:
    // Shape parameters changed: the world rebuilds the shape before the next step or query.
    void MarkShapeDirty();
    PhysicsWorld* physicsWorld() const { return world_; }

private:
    friend class PhysicsWorld;

    bool isTrigger_ = false;
    PhysicMaterial material_;
    PhysicsWorld* world_ = nullptr;
    NoCopy<ColliderState> state_;
};

} // namespace crumple
