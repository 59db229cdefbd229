#pragma once
// A trigger volume placed in a level that makes the AI drivers passing through it boost, each with the
// authored probability, until they leave it.
#include "engine/scene/Behaviour.h"

namespace crumple {

template <typename T> class FieldSet;

class AITrigger : public Behaviour {
    CRUMPLE_COMPONENT(AITrigger)
public:
    float BoostProbability = 0.0f; // 0..1

    bool Boost() const { return BoostProbability > 0.0f; }

    static void Fields(FieldSet<AITrigger>& f);
};

} // namespace crumple
