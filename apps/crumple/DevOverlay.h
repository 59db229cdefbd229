#pragma once
// The developer overlay (Dear ImGui), toggled with F1 and hidden until then: live plots of the player's car
// (speed, revs, steer, each wheel's slips and suspension travel), its tuning values editable while it
// drives, and the player loop's time per phase. Drawn after the game's own UI; while it is hidden it takes
// no events and draws nothing.
#include "apps/crumple/ImGuiGlRenderer.h"
#include "engine/scene/EngineSystem.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace crumple {

class GlBackend;
class StepTimer;
class CarController;

class DevOverlay final : public EngineSystem {
public:
    static constexpr int kHistory = 300; // frames kept in each plot

    DevOverlay(GlBackend& gl, const StepTimer* timer);
    ~DevOverlay() override;

    // An SDL event; true when the overlay used it (the game should not see it then).
    bool HandleEvent(const SDL_Event& e);
    void AfterUpdate() override; // F1, and one sample of every plot
    bool visible() const { return visible_; }

private:
    struct Series {
        std::string name;
        std::array<float, kHistory> values{};
        int next = 0;
        void Add(float v);
    };
    void Draw();
    void DrawCar(CarController& car);
    void DrawTuning(CarController& car);
    void DrawTimings();
    Series& SeriesNamed(const std::string& name);

    GlBackend& gl_;
    const StepTimer* timer_;
    ImGuiGlRenderer renderer_;
    bool ready_ = false;
    bool visible_ = false;
    bool reportedDraw_ = false;
    std::vector<Series> series_;
};

} // namespace crumple
