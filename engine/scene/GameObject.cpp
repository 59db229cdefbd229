/*
 * Builds a scene object around its transform and turns changes of active state into component
 * hooks. Parent and child links are read through the transform, so no second tree is kept here.
 * SetActive and AttachComponent both end in RefreshActivation, which compares the wanted state
 * with flags on each component and calls only the hooks that are due. Those hooks wait until the
 * scene is live.
 */
#include "engine/scene/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

// The transform skips AttachComponent, so it gets no Register or OnAttached call here. It starts
// at index 0, ahead of later components in the activation loop and behind them in the destructor's
// reverse loop.
GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go first so their destructors still see a valid owner.
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
        it->reset();
    MarkDead();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("[{0}] A game object can only be in one layer. The layer needs to be in the range "
                   "[0...31], not {1}",
                   name, layer);
        return;
    }
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (!o->activeSelf_) return false;
    return true;
}

GameObject* GameObject::parent() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(transform_->children().size());
    for (Transform* c : transform_->children())
        out.push_back(c->gameObject());
    return out;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (scene_ && scene_->isLive()) RefreshActivation();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (scene_) scene_->Register(raw);
    raw->OnAttached();
    // On an inactive object the component stays unawoken until a later RefreshActivation finds the
    // object active.
    if (scene_ && scene_->isLive() && activeInHierarchy()) RefreshActivation();
    return raw;
}

void GameObject::RefreshActivation() {
    if (!scene_ || !scene_->isLive() || pendingDestroy_) return;
    bool active = activeInHierarchy();
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->pendingDestroy_) continue;
        if (active && !c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (c != transform_) scene_->pendingStarts().push_back(c);
        }
        // Awake may have marked this component or the whole object for destruction, so both flags
        // are read again before OnEnable.
        if (c->pendingDestroy_ || pendingDestroy_) continue;
        bool shouldBeEnabled = active && c->enabled_;
        if (shouldBeEnabled && !c->enableNotified_) {
            // Set before the hook runs, so a nested RefreshActivation from inside OnEnable does
            // not call it a second time.
            c->enableNotified_ = true;
            c->OnEnable();
        } else if (!shouldBeEnabled && c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
    }
    if (!active) {
        if (Engine* e = Engine::TryCurrent())
            for (auto& c : components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) e->ForgetOwner(b, true);
    }
    // children() returns a copy, so a hook that reparents objects does not change the list being
    // walked.
    for (GameObject* child : children())
        child->RefreshActivation();
}

void GameObject::RemoveComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [component](const auto& c) { return c.get() == component; });
    if (it != components_.end()) components_.erase(it);
}

} // namespace crumple
