#pragma once
// The light that falls on smoke, dust and skid marks: the scene's ambient and sun as one colour, plus the
// point and spot lights (headlamps) evaluated at a point. Flames and sparks are emissive and take none.
#include "engine/core/Vector3.h"
#include <array>

namespace crumple {

struct EffectLighting {
    static constexpr int kMaxLights = 8;
    struct Local {
        Vector3 position;
        float range = 0.0f;
        Vector3 color; // colour × intensity
        Vector3 direction;
        float cosOuter = -2.0f; // below -1: a point light
    };
    Vector3 base{1, 1, 1}; // ambient + sun
    std::array<Local, kMaxLights> lights{};
    int count = 0;

    // Light reaching a particle at `p` (it has no surface facing: half the lights' strength, like a
    // cloud lit from one side).
    Vector3 At(Vector3 p) const;
};

} // namespace crumple
