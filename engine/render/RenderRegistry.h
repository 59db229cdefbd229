#pragma once
// The live renderers, cameras, lights and particle systems, kept by the render system so culling and
// drawing never scan the scene. Each joins in OnEnable and leaves in OnDisable (or when destroyed); they
// hold the registry weakly, so either side may go first.
#include <algorithm>
#include <memory>
#include <vector>

namespace crumple {

class Renderer;
class Camera;
class Light;
class ParticleSystem;
class Engine;
class RenderRegistry;

// A component's membership: empty again in a copy, so a cloned object joins on its own.
struct RegistryLink {
    std::weak_ptr<RenderRegistry> registry;
    RegistryLink() = default;
    RegistryLink(const RegistryLink&) {}
    RegistryLink& operator=(const RegistryLink&) { return *this; }
};

class RenderRegistry : public std::enable_shared_from_this<RenderRegistry> {
public:
    // The registry of the running engine's render system, or null when there is none.
    static std::shared_ptr<RenderRegistry> Find();

    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // Cameras, lights and particle systems are few: plain lists.
    template <typename T> void Join(T* item, RegistryLink& link) {
        auto& list = ListOf<T>();
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
        link.registry = weak_from_this();
    }
    template <typename T> void Leave(T* item, RegistryLink& link) {
        auto& list = ListOf<T>();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
        link.registry.reset();
    }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    // Picks up what was enabled before the registry existed (objects made before the system).
    void Rescan(Engine& engine);

    // Helpers for the components' OnEnable/OnDisable/destructor.
    template <typename T> static void JoinCurrent(T* item, RegistryLink& link) {
        if (link.registry.lock()) return;
        if (auto r = Find()) r->Join(item, link);
    }
    template <typename T> static void LeaveCurrent(T* item, RegistryLink& link) {
        if (auto r = link.registry.lock()) r->Leave(item, link);
    }

private:
    template <typename T> std::vector<T*>& ListOf() {
        if constexpr (std::is_same_v<T, Camera>)
            return cameras_;
        else if constexpr (std::is_same_v<T, Light>)
            return lights_;
        else
            return particles_;
    }

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
};

} // namespace crumple
