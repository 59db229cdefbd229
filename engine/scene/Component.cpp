/*
 * Answers a component's questions through its game object, with neutral fallbacks while it has
 * none, and passes changes of the enabled flag on to that object.
 */
#include "engine/scene/Component.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace crumple {

// Only the enabled flag is copied here; the object pointer and the awoken, started and destroy
// flags keep their defaults, so a clone of a started component counts as not started.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag : untagged;
}

bool Component::CompareTag(const std::string& t) const {
    return tag() == t;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !pendingDestroy_;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Before the scene is live, just the flag is stored.
    if (!gameObject_ || !gameObject_->scene() || !gameObject_->scene()->isLive()) return;
    gameObject_->RefreshActivation();
}

// Registered reference fields (also inside records and lists) follow the clone map.
void Component::RemapReferences(const CloneMap& map) {
    const TypeInfo* info = FieldRegistry::Instance().FindFor(*this);
    if (info && info->componentAddress) info->fields().Remap(info->componentAddress(this), map);
}

} // namespace crumple
