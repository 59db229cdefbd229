/*
 * Translates between SDL controller identifiers, the names used in files and the engine's own axis
 * and key codes. Buttons pass through one table: a name is first resolved to an SDL button, then
 * to a joystick index, then to a KeyCode. Axes are looked up by name or by SDL value, and raw
 * readings are scaled separately. Nothing here keeps state.
 */
#include "engine/input/GamePadMap.h"
#include <SDL2/SDL_gamecontroller.h>
#include <algorithm>
#include <string>

namespace crumple {
namespace {

// Indexed by PadAxis value, so the order must match the enum; a swap would compile and silently
// exchange two axes.
constexpr std::string_view kAxisNames[kPadAxisCount] = {"leftx",       "lefty",        "rightx", "righty",
                                                        "lefttrigger", "righttrigger", "dpadx",  "dpady"};

// Joystick-button numbers follow the common pad layout, so "Joystick Button 3" is the north face button.
int JoystickIndexForSdl(int sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return 0;
    case SDL_CONTROLLER_BUTTON_B:
        return 1;
    case SDL_CONTROLLER_BUTTON_X:
        return 2;
    case SDL_CONTROLLER_BUTTON_Y:
        return 3;
    // From here the numbers part from SDL's own, where the left shoulder is 9 and back is 4, so a
    // plain cast would not do.
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return 5;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 6;
    case SDL_CONTROLLER_BUTTON_START:
        return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return 10;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 11;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 14;
    case SDL_CONTROLLER_BUTTON_MISC1:
        return 15;
    case SDL_CONTROLLER_BUTTON_PADDLE1:
        return 16;
    case SDL_CONTROLLER_BUTTON_PADDLE2:
        return 17;
    case SDL_CONTROLLER_BUTTON_PADDLE3:
        return 18;
    case SDL_CONTROLLER_BUTTON_PADDLE4:
        return 19;
    // Also catches SDL_CONTROLLER_BUTTON_INVALID, which is what an unknown name becomes in
    // ButtonFromName.
    default:
        return -1;
    }
}

} // namespace

// The match is exact and case-sensitive.
std::optional<PadAxis> GamePadMap::AxisFromName(std::string_view name) {
    for (int i = 0; i < kPadAxisCount; ++i)
        if (kAxisNames[i] == name) return static_cast<PadAxis>(i);
    return std::nullopt;
}

std::string_view GamePadMap::AxisName(PadAxis axis) {
    int i = static_cast<int>(axis);
    // PadAxis::Count and values outside the enum give an empty view instead of reading past the
    // table.
    return i >= 0 && i < kPadAxisCount ? kAxisNames[i] : std::string_view{};
}

std::optional<PadAxis> GamePadMap::AxisFromSdl(int sdlAxis) {
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return PadAxis::RightTrigger;
    // DpadX and DpadY are never returned, because SDL reports the cross as buttons and not as
    // axes.
    default:
        return std::nullopt;
    }
}

KeyCode GamePadMap::ButtonFromSdl(int sdlButton) {
    return JoystickButton(JoystickIndexForSdl(sdlButton));
}

KeyCode GamePadMap::ButtonFromName(std::string_view name) {
    // SDL expects a null-terminated string, which a string_view does not promise.
    std::string copy(name);
    return ButtonFromSdl(SDL_GameControllerGetButtonFromString(copy.c_str()));
}

float GamePadMap::NormaliseAxis(int raw) {
    // SDL readings run from -32768 to 32767, so the lowest would give about -1.00003 without the
    // clamp.
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

} // namespace crumple
