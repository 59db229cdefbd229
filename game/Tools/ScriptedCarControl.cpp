/*
 * Samples the stored timeline at the time since the level loaded on each query, so no playback
 * position is kept between calls.
 */
#include "game/Tools/ScriptedCarControl.h"
#include "engine/scene/Time.h"

namespace crumple {

CarControls ScriptedCarControl::Controls() const {
    return script_.At(Time::timeSinceLevelLoad());
}

} // namespace crumple
