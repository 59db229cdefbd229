/*
 * Answers two questions for the game, whether it runs on a mobile platform and which units speeds
 * are shown in, and registers the settings and their unit names with the field system. The saved
 * units take precedence over the authored ones.
 */
#include "game/Scripts/Balance/GameSettings.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/Utils/B.h"

namespace crumple {

bool GameSettings::IsMobilePlatform() {
    Engine* engine = Engine::TryCurrent();
    // Without a current engine, or without an input system in it, the answer is false.
    if (!engine) return false;
    const InputSystem* input = engine->GetSystem<InputSystem>();
    return input && input->mobile();
}

MeasurementSystem GameSettings::CurrentMeasurementSystem() {
    MeasurementSystem authored = B::GameSettings().EnumMeasurementSystem;
    int stored = KeyValueStore::Shared().GetInt(kMeasurementSystemKey, static_cast<int>(authored));
    // Any number other than 1 reads as KM, so a stray stored value such as 7 cannot yield an enum
    // value that does not exist.
    return stored == static_cast<int>(MeasurementSystem::Mile) ? MeasurementSystem::Mile
                                                               : MeasurementSystem::KM;
}

void GameSettings::SetMeasurementSystem(MeasurementSystem system) {
    KeyValueStore::Shared().SetInt(kMeasurementSystemKey, static_cast<int>(system));
}

void GameSettings::Fields(FieldSet<GameSettings>& f) {
    f.Add("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem);
    f.Add("LayerForAiDetection", &GameSettings::LayerForAiDetection);
    f.Add("AvailableVehicles", &GameSettings::AvailableVehicles);
    f.Add("AdIntervalSeconds", &GameSettings::AdIntervalSeconds);
}

CRUMPLE_REGISTER_ENUM(MeasurementSystem, {"KM", MeasurementSystem::KM}, {"Mile", MeasurementSystem::Mile})
CRUMPLE_REGISTER_RECORD(GameSettings)

} // namespace crumple
