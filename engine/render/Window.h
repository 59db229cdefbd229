#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Resizable, with a fullscreen toggle (F11 and
// Alt+Enter) and vsync. Without a display it uses SDL's offscreen driver (EGL/Mesa), which still gives
// a real GL context, so screenshots need no X server.
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace crumple {

struct WindowOptions {
    std::string title = "Crumple";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    int msaaSamples = 4;   // tried first, dropped when the driver has none
    bool hidden = false;   // screenshot runs: no window on screen
    bool glesOnly = false; // only an OpenGL ES 3.0 context (what a phone has; checks the shader subset)
};

class Window {
public:
    // Null, with one logged line saying why, when no window or GL context can be had.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pumps SDL's queue: handles quit, resize and the fullscreen keys, then hands every event on.
    void PollEvents(const std::function<void(const SDL_Event&)>& forward);
    bool shouldClose() const { return shouldClose_; }
    void RequestClose() { shouldClose_ = true; }

    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void SetVsync(bool on);

    // Drawable size in pixels (may differ from window units on high-density screens).
    int width() const;
    int height() const;
    int msaaSamples() const { return samples_; }
    const std::string& driver() const { return driver_; }
    const std::string& glVersion() const { return glVersion_; }
    bool isGles() const { return gles_; }

    void SetTitle(const std::string& title);
    const std::string& baseTitle() const { return title_; }
    void Swap();
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    bool HandleOwnEvent(const SDL_Event& event);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool shouldClose_ = false;
    bool fullscreen_ = false;
    int samples_ = 0;
    bool gles_ = false;
    std::string title_;
    std::string driver_;
    std::string glVersion_;
};

} // namespace crumple
