#include "game/Scripts/Balance/GameSettings.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {

bool GameSettings::IsMobilePlatform() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return false;
    const InputSystem* input = engine->GetSystem<InputSystem>();
    return input && input->mobile();
}

void GameSettings::Fields(FieldSet<GameSettings>& f) {
    f.Add("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem);
    f.Add("LayerForAiDetection", &GameSettings::LayerForAiDetection);
    f.Add("AvailableVehicles", &GameSettings::AvailableVehicles);
}

CRUMPLE_REGISTER_ENUM(MeasurementSystem, {"KM", MeasurementSystem::KM}, {"Mile", MeasurementSystem::Mile})
CRUMPLE_REGISTER_RECORD(GameSettings)

} // namespace crumple
