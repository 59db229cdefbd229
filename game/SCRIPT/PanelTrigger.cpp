/*
 * Shows the finish panel when a collider enters the volume, reports it to LevelResults, and
 * answers the panel's three buttons. Next and restart go through FlowPanel, so levels open behind
 * the loading card; the level list is loaded directly.
 */
#include "game/SCRIPT/PanelTrigger.h"
#include "engine/physics/Collider.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"
#include "game/Tools/LevelResults.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PanelTrigger)

bool PanelTrigger::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<PanelTrigger>::Call(*this, method,
                                          {
                                              {"NextButton", &PanelTrigger::NextButton},
                                              {"LevelButton", &PanelTrigger::LevelButton},
                                              {"RestartButton", &PanelTrigger::RestartButton},
                                          });
}

void PanelTrigger::OnTriggerEnter(Collider& other) {
    // The panel is dereferenced only after Show has confirmed that it is set.
    if (FlowPanel::Show(Panel, *this, "Panel")) LevelResults::PanelShown(LevelPanel::Finish, *Panel, &other);
}

void PanelTrigger::NextButton() {
    int next = FlowPanel::ActiveBuildIndex() + 1;
    // Indices run from 0 to count - 1: with 25 scenes, level 24 gives next = 25, which fails the
    // test and leads to the list.
    if (next < SceneManager::sceneCountInBuildSettings())
        FlowPanel::Open(next);
    else
        SceneManager::LoadScene(LevelListScene);
}

void PanelTrigger::LevelButton() {
    SceneManager::LoadScene(LevelListScene);
}

void PanelTrigger::RestartButton() {
    FlowPanel::Reload();
}

} // namespace crumple
