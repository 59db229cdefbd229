#pragma once
// What the devices reported for one frame: sampled once in the input system's BeginFrame and read by
// everything during that frame. Edges (down/up) cover everything that happened since the previous sample,
// so a key pressed and released between two frames still shows as down (and up) for one frame.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/GamePadMap.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crumple {

struct ButtonEdges {
    bool held = false;
    bool down = false;
    bool up = false;
};

struct InputFrame {
    std::bitset<kKeyCodeCount> held, down, up;
    Vector2 mousePosition;
    Vector2 mouseDelta;  // pixels moved since the previous frame, y up
    Vector2 mouseScroll; // wheel steps since the previous frame
    std::array<float, kPadAxisCount> padAxes{};
    std::vector<Touch> touches;
    std::optional<Vector3> sensorAcceleration;   // g, from a device sensor
    std::optional<Vector3> scriptedAcceleration; // g, from a script
    // Named values a script sets directly, alongside whatever the bindings read.
    std::map<std::string, float, std::less<>> scriptedAxes;
    std::map<std::string, ButtonEdges, std::less<>> scriptedButtons;
};

} // namespace crumple
