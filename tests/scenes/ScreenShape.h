#pragma once
// A screen the UI is checked at: its size in pixels and whether it is a touch screen.
namespace crumple::test {

struct ScreenShape {
    const char* name;
    int width, height;
    bool mobile;
};

} // namespace crumple::test
