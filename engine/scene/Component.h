#pragma once
// A component belongs to one game object and lives exactly as long as it (or until destroyed itself).
#include "engine/scene/Object.h"
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace crumple {

class GameObject;
class Transform;
class Collision;
class Collider;
class Component;

// Originals to clones, filled while a tree is instantiated.
using CloneMap = std::unordered_map<const Object*, Object*>;

// The per-frame hooks a component type overrides; the player loop keeps one list per hook.
enum ComponentHook : unsigned {
    kFixedUpdateHook = 1u << 0,
    kUpdateHook = 1u << 1,
    kLateUpdateHook = 1u << 2,
    kAllHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook,
};
// A member named through a type that does not override it keeps the type of the class that declared it:
// still `void (Component::*)()` means "not overridden anywhere on the way down".
template <typename FixedUpdate, typename Update, typename LateUpdate> constexpr unsigned HooksFromMembers() {
    using Base = void (Component::*)();
    return (std::is_same_v<FixedUpdate, Base> ? 0u : kFixedUpdateHook) |
           (std::is_same_v<Update, Base> ? 0u : kUpdateHook) |
           (std::is_same_v<LateUpdate, Base> ? 0u : kLateUpdateHook);
}

// Declares the clone, type-name and hook members every concrete component needs.
// clang-format off
#define CRUMPLE_COMPONENT(Type)                                                                              \
public:                                                                                                    \
    std::unique_ptr<::crumple::Component> Clone() const override { return std::make_unique<Type>(*this); } \
    const char* TypeName() const override { return #Type; }                                                \
    unsigned Hooks() const override {                                                                      \
        return ::crumple::HooksFromMembers<decltype(&Type::FixedUpdate), decltype(&Type::Update),          \
                                           decltype(&Type::LateUpdate)>();                                 \
    }
// clang-format on

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;
    // Which of FixedUpdate, Update and LateUpdate the type overrides (ComponentHook bits); read once, when
    // the component joins its scene.
    virtual unsigned Hooks() const { return kAllHooks; }

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // Enabled flag: only behaviours and a few engine components can be switched off; others ignore it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lifecycle hooks, called by the player loop.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contact and trigger messages, delivered inside the physics step (to disabled components too).
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    // After cloning: points references to objects inside the cloned tree at their clones.
    virtual void RemapReferences(const CloneMap& map);

    // Player-loop bookkeeping (read by Scene and Engine).
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool pendingDestroy() const { return pendingDestroy_; }

protected:
    // Called when the component is attached to its object, before Awake (engine components register here).
    virtual void OnAttached() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false; // OnEnable has run without a matching OnDisable
    bool pendingDestroy_ = false;
    bool destroying_ = false; // its OnDisable/OnDestroy hooks are running
};

} // namespace crumple

#include "engine/scene/GameObject.h"

namespace crumple {
template <typename T> T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
} // namespace crumple
