#include "engine/render/Window.h"
#include "engine/core/FloatTraps.h"
#include "engine/core/Log.h"
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <vector>

namespace crumple {

namespace {
// No display: the offscreen driver still gives a GL context through EGL.
void ChooseVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER")) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Sanitizer builds only: Mesa unloads its driver when the last context goes, and LeakSanitizer then finds
// the driver's own never-freed allocations with no module to name. Kept resident, they stay reachable and
// are not reported, while every leak of ours still is.
void KeepGlDriverResident() {
#ifdef CRUMPLE_GL_DRIVER
    static void* driver = dlopen(CRUMPLE_GL_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    (void)driver;
#endif
}

} // namespace
} // namespace crumple

#ifdef CRUMPLE_GL_DRIVER
// The driver also loses a few allocations of its own for good (a context's scratch buffer); only those are
// left out of leak reports, by the driver's file name.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}
#endif

namespace crumple {
namespace {

void SetAttributes(bool gles, int samples) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}
} // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    FloatTrapsPaused traps; // the GL driver
    ChooseVideoDriver();
    KeepGlDriverResident();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("No window: SDL video could not start ({0}); running headless", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
    w->title_ = options.title;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Desktop core profile first, then GLES 3.0 (same shaders); each with MSAA, then without.
    std::string lastError;
    for (bool gles : {false, true}) {
        if (options.glesOnly && !gles) continue;
        std::vector<int> sampleChoices = {std::max(options.msaaSamples, 0)};
        if (options.msaaSamples > 0) sampleChoices.push_back(0);
        for (int samples : sampleChoices) {
            SetAttributes(gles, samples);
            SDL_Window* win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
            if (!win) {
                lastError = SDL_GetError();
                continue;
            }
            SDL_GLContext ctx = SDL_GL_CreateContext(win);
            if (!ctx) {
                lastError = SDL_GetError();
                SDL_DestroyWindow(win);
                continue;
            }
            w->window_ = win;
            w->context_ = ctx;
            w->samples_ = samples;
            w->gles_ = gles;
            break;
        }
        if (w->window_) break;
    }
    if (!w->window_) {
        Log::Error("No GL context: {0} (video driver {1}); running headless", lastError, w->driver_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->glVersion_ = version ? version : "?";
    w->SetVsync(options.vsync);
    Log::Info("Window {0}x{1}, GL {2}, driver {3}, MSAA {4}", w->width(), w->height(), w->glVersion_,
              w->driver_, w->samples_);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SetVsync(bool on) {
    // Adaptive vsync first; plain vsync when the driver has no late swaps.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetFullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error("Fullscreen switch failed: {0}", SDL_GetError());
        return;
    }
    fullscreen_ = on;
}

bool Window::HandleOwnEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        shouldClose_ = true;
        return true;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
            SetFullscreen(!fullscreen_);
            return true;
        }
    }
    return false;
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& forward) {
    FloatTrapsPaused traps; // the GL driver
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        HandleOwnEvent(e);
        if (forward) forward(e);
    }
}

int Window::width() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w > 0 ? w : 1;
}

int Window::height() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h > 0 ? h : 1;
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Swap() {
    FloatTrapsPaused traps; // the GL driver
    if (window_) SDL_GL_SwapWindow(window_);
}

} // namespace crumple
