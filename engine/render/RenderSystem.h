#pragma once
// The rendering plug-in of the player loop: after the late frame it culls every registered renderer
// against every enabled camera and hands the frame to its back-end. A headless back-end gets no frame to
// prepare: no culling and no overlay passes run, since nothing would be drawn.
#include "engine/render/OverlayBatch.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/EngineSystem.h"
#include <functional>
#include <memory>
#include <vector>

namespace crumple {

class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    const std::shared_ptr<RenderRegistry>& registry() const { return registry_; }
    RenderBackend& backend() { return *backend_; }
    bool isHeadless() const { return backend_->isHeadless(); }

    // Culling only (also part of AfterLateUpdate); exposed for tests and benchmarks.
    void Cull();
    void AfterLateUpdate() override;
    void OnSceneLoaded(Scene& scene) override;

    long framesRendered() const { return frames_; }

    RenderEnvironment environment;

    // Screen-space drawing over the 3D frame: each pass fills the batch every drawn frame (in the order
    // added), whatever order the systems run in. Returns a token for RemoveOverlayPass.
    using OverlayPass = std::function<void(OverlayBatch& batch, int width, int height)>;
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int token);
    const OverlayBatch& overlay() const { return overlay_; }

private:
    std::vector<Camera*> PrepareCameras();
    RenderFrame CollectFrame();

    std::shared_ptr<RenderRegistry> registry_;
    std::unique_ptr<RenderBackend> backend_;
    struct PassEntry {
        int token;
        OverlayPass pass;
    };
    std::vector<PassEntry> overlayPasses_;
    int nextPassToken_ = 1;
    OverlayBatch overlay_;
    bool scanned_ = false;
    long frames_ = 0;
};

} // namespace crumple
