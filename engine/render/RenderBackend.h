#pragma once
// What the render system draws with: the GL back-end or the headless twin. A frame hands over the
// cameras in depth order, the lights and the visible renderers; the back-end owns all GPU state.
#include <string>
#include <vector>

namespace crumple {

class Camera;
class Light;
class Renderer;
class ParticleSystem;
struct RenderEnvironment;
class OverlayBatch;

struct RenderFrame {
    std::vector<Camera*> cameras;     // enabled, sorted by depth
    std::vector<Light*> lights;       // enabled
    std::vector<Renderer*> renderers; // all registered; each camera draws the ones it sees
    std::vector<ParticleSystem*> particles;
    const RenderEnvironment* environment = nullptr;
    const OverlayBatch* overlay = nullptr; // drawn last, over every camera
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool isHeadless() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void Render(const RenderFrame& frame) = 0;
    // Writes the last drawn frame as a PNG; false (with a logged reason) when there is no image.
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

} // namespace crumple
