/*
 * Turns one frame of device state into a value, a raw value and button edges for each named input.
 * SetBindings must come first, as it sizes the smoothing memory and registers the names; Update
 * then clears the states and merges axes, buttons and scripted input into them, so several sources
 * can share a name. Only the smoothed key values carry over from one frame to the next. Find reads
 * the result of the latest Update.
 */
#include "engine/input/NamedInputs.h"
#include "engine/core/Mathf.h"
#include <cmath>

namespace crumple {
namespace {

// None marks an unused key slot in a binding and must never count as held.
bool Held(const InputFrame& frame, KeyCode key) {
    return key != KeyCode::None && frame.held[static_cast<int>(key)];
}

// Analogue dead zone: nothing inside it, then rescaled so the value starts from 0 at its edge and still
// reaches 1 at full deflection.
float ApplyDeadZone(float v, float deadZone) {
    // With a dead zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -1 still gives
    // -1. A dead zone of 1 or more returns 0 early, which also avoids dividing by zero.
    float magnitude = std::fabs(v);
    if (magnitude <= deadZone || deadZone >= 1.0f) return 0.0f;
    float scaled = (magnitude - deadZone) / (1.0f - deadZone);
    return v < 0.0f ? -scaled : scaled;
}

} // namespace

void NamedInputs::SetBindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    // One slot per axis entry, matched by index and not by name, so two entries that share a name
    // are smoothed independently. New bindings start again from rest.
    smoothed_.assign(bindings_.axes.size(), 0.0f);
    states_.clear();
    // Every bound name is known from the start, even before the first frame is sampled.
    for (const AxisBinding& a : bindings_.axes)
        states_[a.name];
    for (const ButtonBinding& b : bindings_.buttons)
        states_[b.name];
}

// Moves the entry's smoothed value towards -1, 0 or 1 and reports the unsmoothed target through
// raw. The caller owns smoothed and must pass the same slot each frame.
float NamedInputs::KeyAxis(const AxisBinding& axis, float& smoothed, float& raw, const InputFrame& frame,
                           float dt) const {
    bool positive = Held(frame, axis.positive) || Held(frame, axis.altPositive);
    bool negative = Held(frame, axis.negative) || Held(frame, axis.altNegative);
    // Holding both directions cancels out to 0, so the axis then falls back by gravity as if
    // released.
    float target = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    if (axis.invert) target = -target;
    raw = target;
    if (target == 0.0f) {
        smoothed = Mathf::MoveTowards(smoothed, 0.0f, axis.gravity * dt);
    } else {
        // Snap: a reversal starts from zero instead of crawling back through it.
        if (axis.snap && smoothed != 0.0f && (smoothed > 0.0f) != (target > 0.0f)) smoothed = 0.0f;
        smoothed = Mathf::MoveTowards(smoothed, target, axis.sensitivity * dt);
    }
    // The dead zone hides small values only from the result; smoothed keeps its progress, so a
    // slow rise can still leave the zone.
    return std::fabs(smoothed) < axis.deadZone ? 0.0f : smoothed;
}

float NamedInputs::DeviceAxis(const AxisBinding& axis, const InputFrame& frame) {
    float v = 0.0f;
    if (axis.source == AxisSource::Mouse) {
        if (axis.mouseAxis == MouseAxis::X) v = frame.mouseDelta.x;
        if (axis.mouseAxis == MouseAxis::Y) v = frame.mouseDelta.y;
        if (axis.mouseAxis == MouseAxis::Wheel) v = frame.mouseScroll.y;
        // Unlike a pad axis, a mouse movement is cut off but not rescaled: with a dead zone of
        // 0.5, a delta of 3 stays 3.
        v = std::fabs(v) < axis.deadZone ? 0.0f : v;
    } else {
        v = ApplyDeadZone(frame.padAxes[static_cast<int>(axis.padAxis)], axis.deadZone);
    }
    v *= axis.sensitivity;
    return axis.invert ? -v : v;
}

// The entry pushed furthest wins; a tie keeps the earlier one.
void NamedInputs::MergeAxis(NamedState& state, float value, float raw) {
    if (std::fabs(value) > std::fabs(state.value)) state.value = value;
    if (std::fabs(raw) > std::fabs(state.raw)) state.raw = raw;
}

// Adds the keys to whatever edges already holds, so it can be called repeatedly for one name.
// Unbound slots are skipped.
void NamedInputs::MergeKeys(ButtonEdges& edges, const InputFrame& frame,
                            std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) {
        if (key == KeyCode::None) continue;
        int i = static_cast<int>(key);
        edges.held = edges.held || frame.held[i];
        edges.down = edges.down || frame.down[i];
        edges.up = edges.up || frame.up[i];
    }
}

void NamedInputs::Update(const InputFrame& frame, float dt) {
    // Resets the values but keeps the map entries, so pointers from Find last until SetBindings
    // clears the map.
    for (auto& [name, state] : states_)
        state = NamedState{};
    for (size_t i = 0; i < bindings_.axes.size(); ++i) {
        const AxisBinding& axis = bindings_.axes[i];
        NamedState& state = states_[axis.name];
        if (axis.source != AxisSource::Keys) {
            float v = DeviceAxis(axis, frame);
            MergeAxis(state, v, v);
            continue;
        }
        float raw = 0.0f;
        float value = KeyAxis(axis, smoothed_[i], raw, frame, dt);
        MergeAxis(state, value, raw);
        // The keys of an axis also drive its button state, so an axis name can be queried like a
        // button.
        MergeKeys(state.button, frame, {axis.positive, axis.altPositive, axis.negative, axis.altNegative});
    }
    for (const ButtonBinding& b : bindings_.buttons) {
        NamedState& state = states_[b.name];
        for (KeyCode key : b.keys)
            MergeKeys(state.button, frame, {key});
        // Reads the merged state, so a key axis of the same name that is held counts here too.
        float pressed = state.button.held ? 1.0f : 0.0f;
        MergeAxis(state, pressed, pressed);
    }
    // Indexing the map adds names that only a script uses, which Find then knows as well.
    for (auto& [name, value] : frame.scriptedAxes)
        MergeAxis(states_[name], value, value);
    for (auto& [name, edges] : frame.scriptedButtons) {
        NamedState& state = states_[name];
        state.button.held = state.button.held || edges.held;
        state.button.down = state.button.down || edges.down;
        state.button.up = state.button.up || edges.up;
    }
}

// The map's transparent comparator allows the search by string_view without building a
// std::string.
const NamedState* NamedInputs::Find(std::string_view name) const {
    auto it = states_.find(name);
    return it == states_.end() ? nullptr : &it->second;
}

} // namespace crumple
