#pragma once
// Evaluates the named axes and buttons once per frame from the sampled devices and the bindings.
// Keyboard axes are smoothed here (so they advance once per frame, by the frame's real duration);
// mouse and pad axes are read as they are, after their dead zone and sensitivity.
#include "engine/input/InputBindings.h"
#include "engine/input/InputFrame.h"
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

struct NamedState {
    float value = 0.0f; // GetAxis
    float raw = 0.0f;   // GetAxisRaw
    ButtonEdges button; // GetButton / Down / Up
};

class NamedInputs {
public:
    void SetBindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }

    void Update(const InputFrame& frame, float dt);
    // Nullptr when neither the bindings nor a script know the name.
    const NamedState* Find(std::string_view name) const;
    const std::map<std::string, NamedState, std::less<>>& states() const { return states_; }

private:
    float KeyAxis(const AxisBinding& axis, float& smoothed, float& raw, const InputFrame& frame,
                  float dt) const;
    static float DeviceAxis(const AxisBinding& axis, const InputFrame& frame);
    static void MergeAxis(NamedState& state, float value, float raw);
    static void MergeKeys(ButtonEdges& edges, const InputFrame& frame, std::initializer_list<KeyCode> keys);

    InputBindings bindings_;
    std::vector<float> smoothed_; // per axis entry
    std::map<std::string, NamedState, std::less<>> states_;
};

} // namespace crumple
