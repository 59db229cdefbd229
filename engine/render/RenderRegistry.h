#pragma once
// The live renderers, cameras and lights, kept by the render system so culling and drawing never scan the
// scene. Renderers join in OnEnable and leave in OnDisable (or when destroyed); they hold the registry
// weakly, so either side may go first.
#include <memory>
#include <vector>

namespace crumple {

class Renderer;
class Camera;
class Light;
class Engine;

class RenderRegistry : public std::enable_shared_from_this<RenderRegistry> {
public:
    // The registry of the running engine's render system, or null when there is none.
    static std::shared_ptr<RenderRegistry> Find();

    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // Picks up renderers enabled before the registry existed (objects made before the system).
    void Rescan(Engine& engine);

private:
    std::vector<Renderer*> renderers_;
};

} // namespace crumple
