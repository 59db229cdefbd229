#pragma once
// One surface record: what grip, particles and sounds a surface brings. Records are authored in the ground
// detection's list and shared read-only with the wheels, which compare them by identity.
#include "engine/scene/Object.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundType.h"
#include <memory>
#include <string>

namespace crumple {

class ParticleSystem;
template <typename T> class FieldSet;

struct GroundConfig {
    std::string Caption;
    crumple::GroundType GroundType = crumple::GroundType::Default;
    // Emitted under a rolling wheel that does not slip / under a slipping one; may be none.
    Ref<ParticleSystem> IdleParticles;
    Ref<ParticleSystem> SlipParticles;
    // Emission scaled by the wheel's temperature / by speed.
    bool TemperatureDependent = false;
    bool SpeedDependent = false;
    // The surface's grip factor: the tyre's own friction stiffness is multiplied by it (1 = as authored).
    float WheelStiffness = 1.0f;

    static void Fields(FieldSet<GroundConfig>& f);
};

// Surfaces are handed out by identity; none means "no record".
using GroundConfigPtr = std::shared_ptr<const GroundConfig>;

} // namespace crumple
