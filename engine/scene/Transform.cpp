/*
 * Stores only the local pose and works out world values by recursing up parent_, so a moved parent
 * carries its descendants along with no update pass, and their versions stay as they are. World
 * setters convert their value into the parent's space and end in the local setters, which bump the
 * version. The hierarchy is held on both sides, parent_ and children_, and SetParent() has to
 * change the two together.
 */
#include "engine/scene/Transform.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include <algorithm>

namespace crumple {

// Copies the local pose only: the copy starts with no parent, no children and version 0, so
// whoever clones a hierarchy must link it again.
Transform::Transform(const Transform& other)
    : Component(other), localPosition_(other.localPosition_), localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(Quaternion q) {
    // Rotate() stores products of the previous value; without this, rounding errors in the length
    // would build up from call to call.
    localRotation_ = q.normalized();
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    // Multiplies per axis and ignores rotation between the levels. With a parent scaled (2, 1, 1)
    // and a child turned 90 degrees about z it gives (2, 1, 1), although the child's x axis then
    // spans 1 in the world.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    // Solves parent * local = q for local; the inverse must stand on the left, as quaternion
    // products do not commute.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (5, 0, 0), the point
    // (1, 0, 0) becomes (7, 0, 0).
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
    return parent_ ? parent_->TransformPoint(local) : local;
}

namespace {
Vector3 divide(Vector3 v, Vector3 s) {
    // An axis scaled to 0 has lost its coordinate, so it comes back as 0 instead of infinity or
    // NaN.
    auto safe = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}
} // namespace

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    // Undoes TransformPoint() in reverse order, outermost parent first: (7 - 5) / 2 gives back 1.
    return divide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformDirection(Vector3 d) const {
    return rotation() * d;
}

Vector3 Transform::InverseTransformDirection(Vector3 d) const {
    return Quaternion::Inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return divide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(Vector3 delta, Space space) {
    // Self turns the delta by the rotation only, so scale does not change the distance moved.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space space) {
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angleDeg, axis));
    else
        SetRotation(Quaternion::AngleAxis(angleDeg, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // With the target at this very position there is no direction to face, so the rotation is left
    // alone.
    if (d.sqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(d, worldUp));
}

// Null for a root, whose order is not held in any children_ list.
std::vector<Transform*>* Transform::siblingList() {
    return parent_ ? &parent_->children_ : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Refuse cycles: a transform cannot become a child of itself or of its own descendant.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("[{0}] Cannot make an object a child of itself or of its descendants", name());
        return;
    }
    // Read before unlinking, since these values depend on the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
        parent_ = nullptr;
    }
    // Now a root: a parent in another scene takes the whole subtree into that scene.
    Scene* fromScene = gameObject() ? gameObject()->scene() : nullptr;
    // Unparenting, or a parent without a game object, keeps the current scene.
    Scene* toScene = newParent && newParent->gameObject() ? newParent->gameObject()->scene() : fromScene;
    if (fromScene && toScene && fromScene != toScene) fromScene->MoveRootTo(gameObject(), *toScene);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // parent_ must already be the new one here, because the world setters convert through it.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3.
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one();
        SetLocalScale(divide(worldScale, parentScale));
    }
    // Needed when the local pose is kept: no setter has run, yet the world pose may have changed.
    Touch();
    // Comes last, when links and pose are final; a scene that is not live is left out.
    if (gameObject() && gameObject()->scene() && gameObject()->scene()->isLive())
        gameObject()->RefreshActivation();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name, so a failed search below one goes on to the next: "a/b" is
        // found even if only the second "a" has a "b".
        if (Transform* found = c->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        if (!gameObject() || !gameObject()->scene()) return 0;
        auto roots = gameObject()->scene()->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        // A root that is not in the list yields the list's size, not -1.
        return static_cast<int>(it - roots.begin());
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto* list = siblingList();
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
    // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C. Values out
    // of range go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size still counts this transform, so it is one too high after the removal; the clamp
    // turns 3 of 3 into 2, the end.
    if (auto* list = siblingList()) SetSiblingIndex(static_cast<int>(list->size()));
}

} // namespace crumple
