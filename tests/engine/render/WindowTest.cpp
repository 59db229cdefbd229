// The window's own keys and events: quit closes, F11 and Alt+Enter toggle fullscreen, everything is
// handed on to the input hook. Skipped when no window can be had.
#include "engine/render/Window.h"
#include <SDL.h>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

TEST(Window, OwnKeysAndEventsForwarded) {
    WindowOptions options;
    options.width = 320;
    options.height = 200;
    options.hidden = true;
    auto window = Window::Create(options);
    if (!window) GTEST_SKIP() << "no window on this machine";
    EXPECT_EQ(window->width(), 320);

    int forwarded = 0;
    auto forward = [&forwarded](const SDL_Event& e) { forwarded += e.type == SDL_KEYDOWN; };
    window->PollEvents(nullptr); // drop whatever the window's creation queued
    PushKey(SDLK_F11);
    window->PollEvents(forward);
    EXPECT_EQ(forwarded, 1) << "the input hook sees the key too";
    bool toggled = window->fullscreen();
    PushKey(SDLK_RETURN, KMOD_LALT);
    window->PollEvents(forward);
    EXPECT_NE(window->fullscreen(), toggled) << "Alt+Enter toggles back";
    PushKey(SDLK_RETURN);
    window->PollEvents(forward);
    EXPECT_NE(window->fullscreen(), toggled) << "plain Enter is not a window key";

    SDL_SetWindowSize(window->sdlWindow(), 400, 240);
    window->PollEvents(forward);
    EXPECT_EQ(window->width(), 400) << "the drawable follows a resize";
    EXPECT_EQ(window->height(), 240);

    EXPECT_FALSE(window->shouldClose());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window->PollEvents(forward);
    EXPECT_TRUE(window->shouldClose());
}

} // namespace
} // namespace crumple::test
