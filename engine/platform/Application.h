#pragma once
// What the game asks of the application around it: the frame-rate cap, whether the window has the
// focus, the display mode (size, fullscreen, vsync) and the mouse cursor's lock. The game executable
// attaches its window and applies changes as they are made; without a window (headless, tests) the
// values are kept and reported, nothing else happens.
#include "engine/core/Action.h"

union SDL_Event;

namespace crumple {

class Window;

enum class CursorLockMode { None, Locked, Confined };

struct DisplayMode {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool operator==(const DisplayMode&) const = default;
};

class Application {
public:
    // Frames per second the loop aims at; -1 runs as fast as the display allows (vsync).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static bool isFocused();
    static Action<bool>& OnFocusChanged(); // raised with the new state

    static DisplayMode displayMode();
    // Resizes the window, switches fullscreen and vsync at once when a window is attached.
    static void SetDisplayMode(const DisplayMode& mode);

    // Asks the window to close at the end of this frame (nothing without a window).
    static void Quit();

    static CursorLockMode cursorLockState();
    static void SetCursorLockState(CursorLockMode mode);

    // The executable's side: the window to apply changes to (null detaches), and its events.
    // `applyStored`: use the display mode kept under "ScreenWidth", "ScreenHeight", "Fullscreen" and
    // "VSync" (a visible window; hidden screenshot windows keep their size).
    static void AttachWindow(Window* window, bool applyStored = false);
    static void StoreDisplayMode(const DisplayMode& mode);
    static void HandleSdlEvent(const SDL_Event& event);
    // Whether this run is the player's own: at the wheel in a window, not scripted, replayed, on the
    // autopilot or headless. Only such a run may leave results in the player's data (best runs, best times,
    // marks such as "controls shown once"); game code asks before it writes them. False until the executable
    // says so.
    static bool IsPlayersOwnRun();
    static void SetPlayersOwnRun(bool own);

    // Tests and headless runs: as if the window gained or lost the focus.
    static void SetFocused(bool focused);
};

} // namespace crumple
