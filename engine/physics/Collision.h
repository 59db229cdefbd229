#pragma once
// Contact reports, as seen by the receiving body A touched by B: normals point towards A (away from B),
// relativeVelocity = velocity of B − velocity of A at the contact before the step's solve, impulse = the
// total impulse applied to A over the step.
#include "engine/core/Vector3.h"
#include "engine/scene/Object.h"
#include <vector>

namespace crumple {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f; // negative when penetrating
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

class Collision {
public:
    Ref<Collider> collider;     // the other collider
    Ref<Rigidbody> rigidbody;   // the other collider's body, or none for static geometry
    Ref<Collider> thisCollider; // the receiver's collider
    std::vector<ContactPoint> contacts;
    Vector3 impulse;
    Vector3 relativeVelocity;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(index); }
    // The other side's body object when it has a body, else the other collider's object.
    GameObject* gameObject() const;
    Transform* transform() const;
};

} // namespace crumple
