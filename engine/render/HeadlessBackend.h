#pragma once
// Draws nothing, and the render system prepares nothing for it; visibility is answered on demand.
#include "engine/render/RenderBackend.h"

namespace crumple {

class HeadlessBackend final : public RenderBackend {
public:
    HeadlessBackend(int width = 1280, int height = 720) : width_(width), height_(height) {}
    bool isHeadless() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void Render(const RenderFrame& frame) override { ++frames_; }
    bool SaveScreenshot(const std::string& path) override;
    long frames() const { return frames_; }

private:
    int width_, height_;
    long frames_ = 0;
};

} // namespace crumple
