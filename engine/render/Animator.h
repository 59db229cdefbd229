#pragma once
// Holds named bool parameters ("LightIsOn", "IsBroken") and lets lights and renderers on the car react to
// them: each reaction switches a light, an emission colour or a renderer when its parameter changes.
#include "engine/core/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

struct AnimatorBoolReaction {
    std::string parameter;
    bool invert = false;     // react to the parameter being false
    Ref<Light> light;        // enabled while the (possibly inverted) parameter is true
    Ref<Renderer> renderer;  // emission (or visibility) follows the parameter
    bool setEmission = true; // renderer: "_EmissionColor" on/off; false: enable/disable the renderer
    Color emissionOn = Color::white();
    Color emissionOff = Color::black();

    static void Fields(FieldSet<AnimatorBoolReaction>& f) {
        f.Add("parameter", &AnimatorBoolReaction::parameter);
        f.Add("invert", &AnimatorBoolReaction::invert);
        f.Add("light", &AnimatorBoolReaction::light);
        f.Add("renderer", &AnimatorBoolReaction::renderer);
        f.Add("setEmission", &AnimatorBoolReaction::setEmission);
        f.Add("emissionOn", &AnimatorBoolReaction::emissionOn);
        f.Add("emissionOff", &AnimatorBoolReaction::emissionOff);
    }
};

class Animator final : public Behaviour {
    CRUMPLE_COMPONENT(Animator)
public:
    Animator() = default;
    Animator(const Animator& other) = default;

    static int StringToHash(std::string_view name);

    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    // An unknown parameter reads false.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name) const;

    std::vector<AnimatorBoolReaction> reactions;

    static void Fields(FieldSet<Animator>& f) { f.Add("reactions", &Animator::reactions); }

    void RemapReferences(const CloneMap& map) override;

private:
    void React(int id, bool value);
    std::map<int, bool> bools_;
};

} // namespace crumple
