#pragma once
// How game-pad controls are named and numbered: SDL game-controller names in files ("leftx", "a",
// "leftshoulder"), pad buttons as KeyCode::JoystickButtonN, and two extra axes "dpadx"/"dpady" made from
// the cross buttons (right and up positive).
#include "engine/input/KeyCode.h"
#include <optional>
#include <string_view>

namespace crumple {

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, DpadX, DpadY, Count };
inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

class GamePadMap {
public:
    static std::optional<PadAxis> AxisFromName(std::string_view name);
    static std::string_view AxisName(PadAxis axis);
    // SDL_GameControllerAxis value → our axis; nullopt for axes we do not use.
    static std::optional<PadAxis> AxisFromSdl(int sdlAxis);
    // SDL_GameControllerButton value or name → its joystick-button key; KeyCode::None when unmapped.
    static KeyCode ButtonFromSdl(int sdlButton);
    static KeyCode ButtonFromName(std::string_view name);
    // Raw SDL axis reading → −1..1 for sticks, 0..1 for triggers.
    static float NormaliseAxis(int raw);
};

} // namespace crumple
