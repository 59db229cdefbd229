/*
 * Keeps one process-wide record of the frame-rate target, focus, display mode, cursor lock and
 * attached window, and passes changes on to SDL and the window. The display and cursor setters
 * store their value first and then apply it, so the getters answer the same with or without a
 * window. Attaching a window reads its size into the record before any stored preferences are laid
 * over it.
 */
#include "engine/platform/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Window.h"
#include <SDL.h>

namespace crumple {
namespace {
struct State {
    int targetFrameRate = -1;
    bool focused = true;
    bool playersOwnRun = false;
    DisplayMode mode;
    CursorLockMode cursor = CursorLockMode::None;
    Window* window = nullptr;
    Action<bool> focusChanged;
};
State& S() {
    static State state;
    return state;
}

// Locked turns on relative mouse mode and the grab, Confined the grab alone, None neither.
void ApplyCursor() {
    Window* w = S().window;
    if (!w || !w->sdlWindow()) return;
    CursorLockMode m = S().cursor;
    SDL_SetRelativeMouseMode(m == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(w->sdlWindow(), m == CursorLockMode::None ? SDL_FALSE : SDL_TRUE);
}

void ApplyMode() {
    Window* w = S().window;
    if (!w || !w->sdlWindow()) return;
    const DisplayMode& m = S().mode;
    // In fullscreen the width and height stay in the state but are not sent to the window.
    if (!m.fullscreen) SDL_SetWindowSize(w->sdlWindow(), m.width, m.height);
    w->SetFullscreen(m.fullscreen);
    w->SetVsync(m.vsync);
}
} // namespace

int Application::targetFrameRate() {
    return S().targetFrameRate;
}

void Application::SetTargetFrameRate(int fps) {
    // Zero and negative rates all become -1, the uncapped value.
    S().targetFrameRate = fps > 0 ? fps : -1;
}

bool Application::IsPlayersOwnRun() {
    return S().playersOwnRun;
}

void Application::SetPlayersOwnRun(bool own) {
    S().playersOwnRun = own;
}

bool Application::isFocused() {
    return S().focused;
}

Action<bool>& Application::OnFocusChanged() {
    return S().focusChanged;
}

void Application::SetFocused(bool focused) {
    if (S().focused == focused) return;
    // Stored before the listeners run, so one that asks isFocused() gets the new value.
    S().focused = focused;
    S().focusChanged.Invoke(focused);
}

DisplayMode Application::displayMode() {
    return S().mode;
}

void Application::SetDisplayMode(const DisplayMode& mode) {
    DisplayMode m = mode;
    // A size no window can have keeps the current one.
    if (m.width < 320 || m.height < 240 || m.width > 16384 || m.height > 16384) {
        Log::Error("Display mode {0}x{1} refused; keeping {2}x{3}", m.width, m.height, S().mode.width,
                   S().mode.height);
        // Only the size falls back: asking for 300x720 fullscreen at 1280x720 gives 1280x720
        // fullscreen, with the requested vsync.
        m.width = S().mode.width;
        m.height = S().mode.height;
    }
    S().mode = m;
    ApplyMode();
}

CursorLockMode Application::cursorLockState() {
    return S().cursor;
}

void Application::SetCursorLockState(CursorLockMode mode) {
    S().cursor = mode;
    ApplyCursor();
}

void Application::Quit() {
    if (Window* w = S().window) w->RequestClose();
}

void Application::AttachWindow(Window* window, bool applyStored) {
    S().window = window;
    if (!window) return;
    S().mode.width = window->width();
    S().mode.height = window->height();
    S().mode.fullscreen = window->fullscreen();
    if (!applyStored) return;
    KeyValueStore& kv = KeyValueStore::Shared();
    if (!kv.HasKey("ScreenWidth") && !kv.HasKey("Fullscreen") && !kv.HasKey("VSync")) return;
    DisplayMode m = S().mode;
    m.width = kv.GetInt("ScreenWidth", m.width);
    m.height = kv.GetInt("ScreenHeight", m.height);
    m.fullscreen = kv.GetInt("Fullscreen", m.fullscreen ? 1 : 0) == 1;
    m.vsync = kv.GetInt("VSync", m.vsync ? 1 : 0) == 1;
    // The window's own size, read above, is what SetDisplayMode falls back on if the stored one is
    // out of range.
    SetDisplayMode(m);
}

// Writes to the store only; the running mode is unchanged, and the range check comes when
// AttachWindow reads the values back.
void Application::StoreDisplayMode(const DisplayMode& m) {
    KeyValueStore& kv = KeyValueStore::Shared();
    kv.SetInt("ScreenWidth", m.width);
    kv.SetInt("ScreenHeight", m.height);
    kv.SetInt("Fullscreen", m.fullscreen ? 1 : 0);
    kv.SetInt("VSync", m.vsync ? 1 : 0);
}

void Application::HandleSdlEvent(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return;
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocused(false);
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocused(true);
}

} // namespace crumple
