/*
 * Takes the player from the map to a mode's level list or back to the title. OnUIMessage picks the
 * handler by name and each scene handler loads a fixed build index, while Start prepares the
 * adverts and schedules one break.
 */
#include "game/SCRIPT/SceneSelection.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SceneSelection)

bool SceneSelection::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<SceneSelection>::Call(*this, method,
                                            {
                                                {"Reklam", &SceneSelection::Reklam},
                                                {"CrashButton", &SceneSelection::CrashButton},
                                                {"PursuitButton", &SceneSelection::PursuitButton},
                                                {"RaceButton", &SceneSelection::RaceButton},
                                                {"RampButton", &SceneSelection::RampButton},
                                                {"MainScene", &SceneSelection::MainScene},
                                            });
}

void SceneSelection::Start() {
    // Comes before the scheduling so that the service has been prepared by the time Reklam runs.
    AdBreak::InitializeAds();
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

void SceneSelection::Reklam() {
    AdBreak::Run();
}

void SceneSelection::CrashButton() {
    // The lists take indices 2 to 5, all below FlowPanel::FirstLevel (6), so they are loaded
    // directly with no loading card. Reordering the build scenes means changing these numbers.
    SceneManager::LoadScene(2);
}
void SceneSelection::PursuitButton() {
    SceneManager::LoadScene(3);
}
void SceneSelection::RaceButton() {
    SceneManager::LoadScene(4);
}
void SceneSelection::RampButton() {
    // The same index as PanelTrigger::LevelListScene; the two must change together.
    SceneManager::LoadScene(5);
}
void SceneSelection::MainScene() {
    SceneManager::LoadScene(0);
}

} // namespace crumple
