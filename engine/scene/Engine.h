#pragma once
// The player loop: fixed steps, frame updates, routines, timed calls, deferred destruction and scene
// switches, with the subsystems (physics, rendering, audio, input) plugged in as EngineSystems.
// One engine runs per process (or per test); `Engine::Current()` is the running one.
#include "engine/core/Quaternion.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace crumple {

class Behaviour;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    TimeState& time() { return time_; }

    // Pausing holds the time scale at 0 (no fixed steps, game time stands still; frames, UI and real time
    // go on) and tells every system; resuming restores the scale that was set before. Pauses are held, not
    // toggled: each SetPaused(true) (an advert, the pause menu) needs its own SetPaused(false), so one of
    // them ending does not resume the game under the other. A SetPaused(false) with no pause held is ignored.
    void SetPaused(bool paused);
    bool paused() const { return pauseHolds_ > 0; }
    // A scale set while paused takes effect on resume.
    void SetTimeScale(float scale);

    // One frame of `frameSeconds` real seconds (clamped for game time to maximumDeltaTime).
    void Step(float frameSeconds);

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Unloads the active scene (its objects are destroyed) and makes `scene` active and live now. Called
    // during a frame (from a component) it takes effect at the end of that frame, like RequestSceneLoad.
    Scene& ReplaceActiveScene(std::unique_ptr<Scene> scene);
    // Replaces the active scene at the end of the current frame with what `load` returns (null = keep).
    void RequestSceneLoad(std::function<std::unique_ptr<Scene>()> load);
    bool hasPendingSceneLoad() const { return static_cast<bool>(pendingLoad_); }

    template <typename T> T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.push_back({std::type_index(typeid(T)), std::move(system)});
        return raw;
    }
    template <typename T> T* GetSystem() const {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.system.get())) return t;
        return nullptr;
    }

    // Routines (see Behaviour).
    RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(const Behaviour* owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t routineCount() const { return routines_.size(); }

    // Timed calls (see Behaviour).
    void Invoke(Behaviour* owner, const std::string& name, std::function<void()> call, float delay,
                float period);
    void CancelInvoke(const Behaviour* owner, const std::string* name);
    bool IsInvoking(const Behaviour* owner, const std::string* name) const;

    void DestroyAfter(GameObject* object, float delaySeconds);

    // Destroys a component's routines and timed calls (its object is going or deactivating).
    void ForgetOwner(const Behaviour* owner, bool routinesOnly);

private:
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    struct RoutineEntry {
        int id;
        Behaviour* owner;
        std::shared_ptr<LifeFlag> ownerLife;
        Routine::Handle handle;
    };
    struct InvokeEntry {
        Behaviour* owner;
        std::shared_ptr<LifeFlag> ownerLife;
        std::string name;
        std::function<void()> call;
        double next;
        float period; // < 0: once
        bool cancelled = false;
    };

    void RunFixedStep();
    void RunPendingStarts();
    void ForEachLiveComponent(ComponentHook which, void (Component::*hook)());
    void ResumeRoutines(bool (*ready)(const RoutineWait&, const Engine&));
    bool ResumeOne(RoutineEntry& entry);
    void ResumeById(int id);
    void ArmWait(RoutineWait& wait) const;
    void RunTimedCalls();
    void ApplyPendingSceneLoad();
    void UnloadActiveScene();

    TimeState time_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::vector<SystemEntry> systems_;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::function<std::unique_ptr<Scene>()> pendingLoad_;
    std::vector<Routine::Handle> zombies_; // stopped while running; destroyed once they suspend
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    int nextRoutineId_ = 1;
    bool inStep_ = false;
    int pauseHolds_ = 0;
    float scaleBeforePause_ = 1.0f;
    Engine* previous_ = nullptr;

    friend bool routineFinished(int id, const Engine& engine);
};

// Scene-wide helpers on the running engine.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
template <typename T> T* Instantiate(const T& component, Transform* parent = nullptr) {
    GameObject* clone = Instantiate(*component.gameObject(), parent);
    return clone ? clone->template GetComponent<T>() : nullptr;
}
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delaySeconds);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
void DontDestroyOnLoad(GameObject* object);

// Scene-wide searches. Order: the active scene's objects in creation order, then the objects kept across
// loads (DontDestroyOnLoad) in the order they were moved there. Objects being destroyed are skipped;
// inactive objects only when `includeInactive` is set (tag and name searches: active objects only).
template <typename T> T* FindObjectOfType(bool includeInactive = false) {
    Engine& e = Engine::Current();
    if (T* t = e.activeScene().FindObjectOfType<T>(includeInactive)) return t;
    return e.persistentScene().FindObjectOfType<T>(includeInactive);
}
template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    Engine& e = Engine::Current();
    std::vector<T*> out;
    e.activeScene().FindObjectsOfType<T>(out, includeInactive);
    e.persistentScene().FindObjectsOfType<T>(out, includeInactive);
    return out;
}
GameObject* FindWithTag(const std::string& tag);
std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
GameObject* FindGameObject(const std::string& name);

} // namespace crumple
