/*
 * Resolves a contact or ray hit to the scene object behind it, trying the rigid body first and the
 * collider second, and gives null when neither resolves.
 */
#include "engine/physics/Collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace crumple {

GameObject* Collision::gameObject() const {
    if (Rigidbody* rb = rigidbody.get()) return rb->gameObject();
    if (Collider* c = collider.get()) return c->gameObject();
    return nullptr;
}

Transform* Collision::transform() const {
    GameObject* o = gameObject();
    return o ? o->transform() : nullptr;
}

Transform* RaycastHit::transform() const {
    // For a compound body this can be an ancestor of the collider that was hit.
    if (Rigidbody* rb = rigidbody.get()) return rb->transform();
    if (Collider* c = collider.get()) return c->transform();
    return nullptr;
}

} // namespace crumple
