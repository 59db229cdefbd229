#pragma once
// Keyframed float curve (torque by rpm, steering by speed, damage falloff, repair animation …).
// Between two keys a segment is a cubic Hermite of their values and tangents; when either side is
// weighted, it is a cubic Bézier in (time, value) whose handles reach weight × segment length along the
// tangents. Outside the keys the curve holds the first or last value; an empty curve reads 0.
#include "engine/core/Keyframe.h"
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace crumple {

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; keys sharing a time are kept in their given order.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    float Evaluate(float time) const;

    // Inserts in time order and returns the index, or -1 (nothing added) when a key already sits at
    // that time.
    int AddKey(Keyframe key);
    // A key whose tangents follow the chord between its neighbours (flat at either end).
    int AddKey(float time, float value);
    // Replaces key `index` by `key` and returns its new index; -1 when the index is out of range or
    // another key already sits at the new time (the curve is then unchanged).
    int MoveKey(int index, Keyframe key);
    void RemoveKey(int index);
    void SetKeys(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<std::size_t>(index)]; }

    bool operator==(const AnimationCurve&) const = default;

    // Authoring helpers. Linear: a straight line between two points. EaseInOut: flat tangents at both
    // ends (smooth start and stop). Constant: the same value over the range.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
    std::vector<Keyframe> keys_;
};

} // namespace crumple
