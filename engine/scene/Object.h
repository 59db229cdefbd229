#pragma once
// Base of everything that lives in a scene (objects and components). Each carries a shared life flag so
// handles (Ref<T>) can tell a destroyed object from a live one without touching freed memory.
#include <memory>

namespace crumple {

struct LifeFlag {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeFlag>& life() const { return life_; }
    int GetInstanceID() const { return instanceId_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeFlag> life_;
    int instanceId_;
};

// Liveness-checked, non-owning handle: reads as none once the object is destroyed.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object ? object->life() : nullptr) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->life() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // The raw pointer even when dead; only for identity (e.g. remapping references while cloning).
    T* unchecked() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeFlag> life_;
};

} // namespace crumple
