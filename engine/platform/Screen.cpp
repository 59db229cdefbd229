#include "engine/platform/Screen.h"
#include <SDL.h>

namespace crumple {
namespace {
// The display is one per device, so its setting is process state.
int& Timeout() {
    static int timeout = Screen::SystemSetting;
    return timeout;
}
} // namespace

int Screen::sleepTimeout() {
    return Timeout();
}

void Screen::SetSleepTimeout(int value) {
    Timeout() = value;
    // Without a video subsystem (headless runs, tests) there is no display to keep awake.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (value == NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace crumple
