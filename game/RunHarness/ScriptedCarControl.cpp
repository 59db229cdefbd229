/*
 * Samples the drive script at the time since the level loaded, so the timeline starts over with a
 * newly loaded level.
 */
#include "game/RunHarness/ScriptedCarControl.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

void ScriptedCarControl::Start() {
    if (auto* car = GetComponent<CarController>()) car->SetCarControl(this);
}

CarControls ScriptedCarControl::Controls() const {
    return script_.At(Time::timeSinceLevelLoad());
}

} // namespace crumple
