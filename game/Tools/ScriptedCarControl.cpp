#include "game/Tools/ScriptedCarControl.h"
#include "engine/scene/Time.h"

namespace crumple {

DriveControls ScriptedCarControl::Now() const {
    return script_.At(Time::timeSinceLevelLoad());
}

} // namespace crumple
