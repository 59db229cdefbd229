/*
 * Registers the probe enum's names and values and the three component types with the engine.
 */
#include "engine/scene/support/LoaderTestComponents.h"

namespace crumple::probes {
CRUMPLE_REGISTER_ENUM(ProbeMode, {"Off", ProbeMode::Off}, {"On", ProbeMode::On}, {"Auto", ProbeMode::Auto})
CRUMPLE_REGISTER_COMPONENT(ProbeBody)
CRUMPLE_REGISTER_COMPONENT(ProbeLinks)
CRUMPLE_REGISTER_COMPONENT(ProbeHeavyBody)
} // namespace crumple::probes
