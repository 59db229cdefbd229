#pragma once
// A scene owns its objects. A live scene runs the lifecycle hooks; a non-live one (a template library)
// only holds objects to clone from.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace crumple {

class Scene {
public:
    Scene(std::string name, int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool isLive() const { return live_; }

    // Creates an active object; on a live scene its components wake as they are added.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Makes the scene live: Awake and OnEnable for every object active in the hierarchy, in creation order.
    void Activate();

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;

    // Searches go through objects in creation order; inactive objects only when asked.
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->pendingDestroy() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->pendingDestroy() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->GetComponents<T>())
                out.push_back(t);
        }
    }
    GameObject* FindWithTag(const std::string& tag) const;
    void FindGameObjectsWithTag(const std::string& tag, std::vector<GameObject*>& out) const;
    GameObject* Find(const std::string& name) const; // an active object by name

    // Deferred destruction (end of frame) and immediate destruction.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    void FlushDestroyed();
    void DestroyAll();

    // Components in creation order; entries may be null until compacted.
    std::vector<Component*>& componentList() { return components_; }
    // The same, kept per hook (one ComponentHook bit): only the components whose type overrides it, so the
    // player loop walks nothing that has no work for that hook.
    std::vector<Component*>& hookList(ComponentHook hook) { return hookLists_[HookSlot(hook)]; }
    std::vector<Component*>& pendingStarts() { return pendingStarts_; }

    // Moves a root object and its descendants into another scene (objects kept across loads).
    void MoveRootTo(GameObject* root, Scene& target);
    // Copies a tree into this scene without waking it; fills `map` from originals to clones.
    GameObject* CloneTree(const GameObject& source, Transform* parent, CloneMap& map);

private:
    friend class GameObject;
    void Register(Component* component);
    void Unregister(Component* component);
    void DestroyTree(GameObject* object);
    void EraseObject(GameObject* object);
    static int HookSlot(ComponentHook hook) {
        return hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : 2;
    }
    void AddToLists(Component* component);
    void DropFromLists(Component* component);
    void CompactLists();

    std::string name_;
    std::string path_;
    int buildIndex_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> hookLists_[3]; // fixed update, update, late update
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    bool tearingDown_ = false;
};

} // namespace crumple
