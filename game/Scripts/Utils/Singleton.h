#pragma once
// Base of scene-wide components (one instance at a time). The first T to wake registers itself, is kept
// across scene loads when `dontDestroyOnLoad` is set and runs AwakeSingleton; a later one destroys its own
// T component and does nothing else. The instance is held by a liveness-checked handle, so a destroyed
// instance reads as none and the next T to wake takes its place.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldSet.h"

namespace crumple {

template <typename T> class Singleton : public Behaviour {
public:
    bool dontDestroyOnLoad = false; // authored

    static T* Instance() { return instance_.get(); }

    void Awake() override {
        if (instance_) {
            Destroy(this);
            return;
        }
        instance_ = Ref<T>(static_cast<T*>(this));
        if (dontDestroyOnLoad) DontDestroyOnLoad(gameObject());
        AwakeSingleton();
    }

    // Subclasses start their own Fields with `f.template Base<Singleton<T>>();`.
    static void Fields(FieldSet<Singleton>& f) { f.Add("dontDestroyOnLoad", &Singleton::dontDestroyOnLoad); }

protected:
    virtual void AwakeSingleton() {}

private:
    static inline Ref<T> instance_;
};

} // namespace crumple
