#pragma once
// A lit scene built in code for the renderer's own checks and for `./play` before there is level content:
// ground and road, a few props, a generated car body with its panels and wheels, sun, lamps, smoke.
#include <string>

namespace crumple {

class Scene;
class GameObject;
struct CarBodySettings;

class TestScene {
public:
    static void Build(Scene& scene);
    // A car made of generated meshes (body, panels, wheels, lamps), standing on the ground at the origin.
    static GameObject* BuildCar(Scene& scene, const std::string& name, float hue);
};

} // namespace crumple
