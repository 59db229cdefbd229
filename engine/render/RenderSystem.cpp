/*
 * Gathers what is active into one RenderFrame per late update, culls it, lets the overlay passes
 * fill their batch and hands the result to the back-end. Cameras are prepared first on every path,
 * headless included. The frame carries raw pointers, among them ones to this system's environment
 * and overlay batch, so it is built anew for each call.
 */
#include "engine/render/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Culling.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include <algorithm>

namespace crumple {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : registry_(std::make_shared<RenderRegistry>()), backend_(std::move(backend)) {}

RenderSystem::~RenderSystem() = default;

std::vector<Camera*> RenderSystem::PrepareCameras() {
    if (!scanned_) {
        if (Engine* e = Engine::TryCurrent()) registry_->Rescan(*e);
        scanned_ = true;
    }
    std::vector<Camera*> cameras = Camera::allCameras();
    for (Camera* c : cameras)
        c->SetTargetSize(backend_->width(), backend_->height());
    return cameras;
}

RenderFrame RenderSystem::CollectFrame() {
    RenderFrame frame;
    // This must precede the registry reads below, because a pending rescan inside it can still add
    // to those lists.
    frame.cameras = PrepareCameras();
    frame.renderers = registry_->renderers();
    frame.environment = &environment;
    for (Light* l : registry_->lights())
        if (l->isActiveAndEnabled()) frame.lights.push_back(l);
    for (ParticleSystem* p : registry_->particleSystems())
        if (p->isActiveAndEnabled() && p->particleCount() > 0) frame.particles.push_back(p);
    return frame;
}

void RenderSystem::Cull() {
    RenderFrame frame = CollectFrame();
    Culling::Run(frame.renderers, frame.cameras);
}

int RenderSystem::AddOverlayPass(OverlayPass pass) {
    // Tokens count up and are not reused, so removing a stale one erases nothing.
    int token = nextPassToken_++;
    overlayPasses_.push_back({token, std::move(pass)});
    return token;
}

void RenderSystem::RemoveOverlayPass(int token) {
    std::erase_if(overlayPasses_, [token](const PassEntry& e) { return e.token == token; });
}

void RenderSystem::AfterLateUpdate() {
    if (isHeadless()) {
        // Nothing is drawn: no culling, lights, particles or overlay. Cameras still get the screen size,
        // which game code projecting points (and isVisible) relies on.
        RenderFrame frame;
        frame.cameras = PrepareCameras();
        backend_->Render(frame);
        ++frames_;
        return;
    }
    RenderFrame frame = CollectFrame();
    Culling::Run(frame.renderers, frame.cameras);
    // Without this, the previous frame's quads would be drawn again beneath the new ones.
    overlay_.Clear();
    // A pass may remove itself (or others) while running: walk a copy.
    std::vector<PassEntry> passes = overlayPasses_;
    for (const PassEntry& p : passes)
        if (p.pass) p.pass(overlay_, backend_->width(), backend_->height());
    frame.overlay = &overlay_;
    backend_->Render(frame);
    ++frames_;
}

// Only marks the registry as stale; the rescan itself waits for the next PrepareCameras.
void RenderSystem::OnSceneLoaded(Scene&) {
    scanned_ = false;
}

} // namespace crumple
