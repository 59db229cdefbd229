/*
 * Keeps renderers in an array where each one stores its own slot, so adding and removing need no
 * search. Rescan walks the active and persistent scenes for enabled components that are not yet
 * listed, adding renderers directly and letting the other kinds join through their own OnEnable.
 */
#include "engine/render/RenderRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace crumple {

std::shared_ptr<RenderRegistry> RenderRegistry::Find() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    RenderSystem* system = engine->GetSystem<RenderSystem>();
    return system ? system->registry() : nullptr;
}

void RenderRegistry::Add(Renderer* renderer) {
    if (renderer->registryIndex_ >= 0 && renderer->registry_.lock().get() == this) return;
    renderer->registry_ = weak_from_this();
    renderer->registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(renderer);
}

void RenderRegistry::Remove(Renderer* renderer) {
    int index = renderer->registryIndex_;
    // The slot must really hold this renderer, so a stale index or a second Remove changes
    // nothing.
    if (index < 0 || index >= static_cast<int>(renderers_.size()) || renderers_[index] != renderer) return;
    // Swap with the last so removal stays O(1); order does not matter to culling.
    Renderer* last = renderers_.back();
    renderers_[index] = last;
    // Removing slot 1 of 4 moves the renderer from slot 3 into it. If the removed renderer is
    // itself the last, this writes to the same object, so the reset to -1 has to follow.
    last->registryIndex_ = index;
    renderers_.pop_back();
    renderer->registryIndex_ = -1;
    renderer->registry_.reset();
}

void RenderRegistry::Rescan(Engine& engine) {
    auto visit = [this](Scene& scene) {
        for (Component* c : scene.componentList()) {
            if (!c || !c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<Renderer*>(c)) {
                if (r->registry_.lock().get() != this) Add(r);
            } else if (auto* cam = dynamic_cast<Camera*>(c)) {
                cam->OnEnable();
            } else if (auto* light = dynamic_cast<Light*>(c)) {
                light->OnEnable();
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
                // For a system that has already joined, JoinCurrent returns early and only the
                // pool reservation is repeated.
                ps->OnEnable();
            }
        }
    };
    visit(engine.activeScene());
    visit(engine.persistentScene());
}

} // namespace crumple
