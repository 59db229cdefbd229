#include "engine/scene/Scene.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
    GameObject* o = objects_.back().get();
    if (parent) o->transform()->SetParent(parent, false);
    return o;
}

void Scene::Activate() {
    if (live_) return;
    live_ = true;
    // Snapshot: Awake may create more objects, which wake on their own.
    std::vector<Ref<GameObject>> snapshot;
    snapshot.reserve(objects_.size());
    for (auto& o : objects_)
        snapshot.emplace_back(o.get());
    for (auto& ref : snapshot)
        if (GameObject* o = ref.get(); o && !o->pendingDestroy()) o->RefreshActivation();
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform()->parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->pendingDestroy() && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Scene::FindGameObjectsWithTag(const std::string& tag, std::vector<GameObject*>& out) const {
    for (auto& o : objects_)
        if (!o->pendingDestroy() && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
}

GameObject* Scene::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->pendingDestroy() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Scene::Register(Component* component) {
    // Transforms have no hooks; leaving them out halves the lists the loop walks.
    if (component == component->gameObject()->transform()) return;
    AddToLists(component);
}

void Scene::Unregister(Component* component) {
    DropFromLists(component);
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), component, static_cast<Component*>(nullptr));
}

void Scene::AddToLists(Component* component) {
    components_.push_back(component);
    const unsigned hooks = component->Hooks();
    for (ComponentHook hook : {kFixedUpdateHook, kUpdateHook, kLateUpdateHook})
        if (hooks & hook) hookList(hook).push_back(component);
}

// Nulls rather than erases: the loop may be walking these lists right now; CompactLists runs at the end
// of the frame.
void Scene::DropFromLists(Component* component) {
    std::replace(components_.begin(), components_.end(), component, static_cast<Component*>(nullptr));
    const unsigned hooks = component->Hooks();
    for (ComponentHook hook : {kFixedUpdateHook, kUpdateHook, kLateUpdateHook}) {
        if (!(hooks & hook)) continue;
        auto& list = hookList(hook);
        std::replace(list.begin(), list.end(), component, static_cast<Component*>(nullptr));
    }
}

void Scene::CompactLists() {
    std::erase(components_, nullptr);
    for (auto& list : hookLists_)
        std::erase(list, nullptr);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->pendingDestroy_) return;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->pendingDestroy_ = true;
        // No more hooks for its components this frame; OnDisable/OnDestroy follow at the end of the frame.
        for (auto& c : o->components_)
            c->pendingDestroy_ = true;
        for (GameObject* c : o->children())
            stack.push_back(c);
    }
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->pendingDestroy_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("[{0}] Destroying the Transform component is not allowed; destroy the object",
                   component->name());
        return;
    }
    component->pendingDestroy_ = true;
    destroyComponentQueue_.emplace_back(component);
}

void Scene::FlushDestroyed() {
    // Destroying may queue more (OnDestroy of one object destroying another): loop until quiet.
    while (!destroyComponentQueue_.empty() || !destroyQueue_.empty()) {
        auto components = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& ref : components)
            if (Component* c = ref.get()) DestroyImmediate(c);
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) DestroyImmediate(o);
    }
    CompactLists();
    std::erase(pendingStarts_, nullptr);
}

void Scene::DestroyImmediate(Component* component) {
    if (!component || !component->IsAlive() || component->destroying_) return;
    GameObject* owner = component->gameObject();
    // The object may have moved to another scene (kept across loads) since it was queued.
    if (owner && owner->scene_ != this) return owner->scene_->DestroyImmediate(component);
    if (dynamic_cast<Transform*>(component)) return;
    component->destroying_ = true;
    component->pendingDestroy_ = true;
    if (component->enableNotified_) {
        component->enableNotified_ = false;
        component->OnDisable();
    }
    if (component->awoken_) component->OnDestroy();
    if (auto* b = dynamic_cast<Behaviour*>(component))
        if (Engine* e = Engine::TryCurrent()) e->ForgetOwner(b, false);
    Unregister(component);
    if (owner) owner->RemoveComponent(component);
}

void Scene::DestroyTree(GameObject* object) {
    object->pendingDestroy_ = true;
    object->destroying_ = true;
    // Children first keeps parents valid while children clean up.
    for (GameObject* child : object->children())
        DestroyTree(child);
    for (auto it = object->components_.rbegin(); it != object->components_.rend(); ++it) {
        Component* c = it->get();
        c->pendingDestroy_ = true;
        c->destroying_ = true;
        if (c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
    }
    for (auto it = object->components_.rbegin(); it != object->components_.rend(); ++it) {
        Component* c = it->get();
        if (c->awoken_) c->OnDestroy();
        if (auto* b = dynamic_cast<Behaviour*>(c))
            if (Engine* e = Engine::TryCurrent()) e->ForgetOwner(b, false);
        Unregister(c);
    }
}

void Scene::EraseObject(GameObject* object) {
    for (GameObject* child : object->children())
        EraseObject(child);
    auto it = std::find_if(objects_.begin(), objects_.end(), [object](auto& o) { return o.get() == object; });
    if (it == objects_.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    owned.reset();
}

void Scene::DestroyImmediate(GameObject* object) {
    // `destroying_`: an OnDestroy that destroys its own object again must not run the hooks twice.
    if (!object || !object->IsAlive() || object->destroying_) return;
    if (object->scene_ != this) return object->scene_->DestroyImmediate(object);
    DestroyTree(object);
    if (Transform* parent = object->transform()->parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform()), siblings.end());
        object->transform()->parent_ = nullptr;
    }
    EraseObject(object);
}

void Scene::DestroyAll() {
    if (tearingDown_) return;
    tearingDown_ = true;
    // Nothing of this scene gets hooks any more; empty lists also keep each Unregister cheap.
    components_.clear();
    for (auto& list : hookLists_)
        list.clear();
    pendingStarts_.clear();
    while (!objects_.empty()) {
        auto roots = rootObjects();
        if (roots.empty()) break;
        // Handles: an OnDestroy may destroy another root. Newest first keeps each erase near the end.
        std::vector<Ref<GameObject>> handles(roots.rbegin(), roots.rend());
        for (auto& r : handles)
            if (GameObject* o = r.get()) DestroyImmediate(o);
    }
    objects_.clear();
    components_.clear();
    for (auto& list : hookLists_)
        list.clear();
    pendingStarts_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    tearingDown_ = false;
}

void Scene::MoveRootTo(GameObject* root, Scene& target) {
    if (&target == this || root->transform()->parent()) return;
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (GameObject* c : o->children())
            stack.push_back(c);
    }
    for (GameObject* o : tree) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        target.objects_.push_back(std::move(*it));
        objects_.erase(it);
        o->scene_ = &target;
        // Null the old entries rather than erase them: the loop may be walking these lists right now
        // (Awake or Start calling DontDestroyOnLoad); FlushDestroyed compacts them at the end of the frame.
        for (auto& c : o->components_) {
            Component* raw = c.get();
            if (raw == o->transform()) continue;
            bool pending =
                std::find(pendingStarts_.begin(), pendingStarts_.end(), raw) != pendingStarts_.end();
            DropFromLists(raw);
            std::replace(pendingStarts_.begin(), pendingStarts_.end(), raw, static_cast<Component*>(nullptr));
            target.AddToLists(raw);
            if (pending) target.pendingStarts_.push_back(raw);
        }
    }
}

GameObject* Scene::CloneTree(const GameObject& source, Transform* parent, CloneMap& map) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, source.name)));
    GameObject* clone = objects_.back().get();
    clone->tag = source.tag;
    clone->layer_ = source.layer_;
    clone->activeSelf_ = source.activeSelf_;
    map[&source] = clone;
    // Replace the fresh transform with a copy of the source's local pose.
    Transform* t = clone->transform();
    const Transform* st = source.transform();
    t->localPosition_ = st->localPosition_;
    t->localRotation_ = st->localRotation_;
    t->localScale_ = st->localScale_;
    map[st] = t;
    // Copy the child list first: cloning an object under itself would otherwise clone its own clone.
    const std::vector<Transform*> sourceChildren = st->children_;
    if (parent) {
        t->parent_ = parent;
        parent->children_.push_back(t);
    }
    for (size_t i = 1; i < source.components_.size(); ++i) {
        const Component* sc = source.components_[i].get();
        // Skip components destroyed on their own; a whole object being destroyed still clones whole.
        if (sc->pendingDestroy_ && !source.pendingDestroy_) continue;
        std::unique_ptr<Component> cc = sc->Clone();
        Component* raw = cc.get();
        raw->gameObject_ = clone;
        clone->components_.push_back(std::move(cc));
        map[sc] = raw;
        Register(raw);
        raw->OnAttached();
    }
    for (Transform* child : sourceChildren)
        CloneTree(*child->gameObject(), t, map);
    return clone;
}

} // namespace crumple
