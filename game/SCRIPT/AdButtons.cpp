/*
 * Ends the level when a collider tagged Player enters the trigger, and passes button messages,
 * matched by method name, on to FlowPanel. With a RacePlaces component on the same object the laps
 * must be completed first; without one the first entry ends the level.
 */
#include "game/SCRIPT/AdButtons.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldRegistry.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AdButtons)

bool AdButtons::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<AdButtons>::Call(*this, method,
                                       {
                                           {"RestartButton", &AdButtons::RestartButton},
                                           {"NextButton", &AdButtons::NextButton},
                                           {"LevelButton", &AdButtons::LevelButton},
                                           {"MapButton", &AdButtons::MapButton},
                                       });
}

void AdButtons::Start() {
    AdBreak::InitializeAds();
}

void AdButtons::OnTriggerEnter(Collider& other) {
    // The tag test comes first, so other colliders never reach Cross. With Laps at 3, a Cross
    // result of 1 or 2 returns early and 3 goes on.
    if (!other.CompareTag("Player")) return;
    // A race of several laps reaches its goal on the last one.
    if (auto* places = GetComponent<RacePlaces>(); places && places->Cross(other) < places->Laps) return;
    FlowPanel::EndLevel();
    // Reported only when Show succeeds, as the report dereferences RacingPanel; passing the
    // collider lets LevelResults check whether it was the player.
    if (FlowPanel::Show(RacingPanel, *this, "RacingPanel"))
        LevelResults::PanelShown(LevelPanel::Racing, *RacingPanel, &other);
}

void AdButtons::RestartButton() {
    FlowPanel::Reload();
}

void AdButtons::NextButton() {
    FlowPanel::OpenNext();
}

void AdButtons::LevelButton() {
    FlowPanel::OpenLevelList();
}

void AdButtons::MapButton() {
    FlowPanel::OpenMap();
}

} // namespace crumple
