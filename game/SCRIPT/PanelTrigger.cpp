/*
 * Ends a level at its finish volume. A collider passes FlowPanel's player test, the level is
 * ended, then the panel is shown and reported to LevelResults. The panel's buttons arrive by name
 * in OnUIMessage, and each hands the scene change to FlowPanel.
 */
#include "game/SCRIPT/PanelTrigger.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PanelTrigger)

bool PanelTrigger::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<PanelTrigger>::Call(*this, method,
                                          {
                                              {"NextButton", &PanelTrigger::NextButton},
                                              {"LevelButton", &PanelTrigger::LevelButton},
                                              {"RestartButton", &PanelTrigger::RestartButton},
                                              {"MapButton", &PanelTrigger::MapButton},
                                          });
}

void PanelTrigger::OnTriggerEnter(Collider& other) {
    // Accepts the tag or any collider of the player's vehicle, so whichever part of the car
    // arrives first counts.
    if (!FlowPanel::ForThePlayer(&other)) return;
    // Called without sink, so the car only stops; it runs even if the panel field is empty.
    FlowPanel::EndLevel();
    if (FlowPanel::Show(Panel, *this, "Panel")) LevelResults::PanelShown(LevelPanel::Finish, *Panel, &other);
}

void PanelTrigger::NextButton() {
    FlowPanel::OpenNext();
}

void PanelTrigger::LevelButton() {
    FlowPanel::OpenLevelList();
}

void PanelTrigger::RestartButton() {
    FlowPanel::Reload();
}

void PanelTrigger::MapButton() {
    FlowPanel::OpenMap();
}

} // namespace crumple
