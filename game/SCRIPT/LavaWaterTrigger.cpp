/*
 * Handles a deadly volume in a level. Start prepares the adverts and arms one delayed break, which
 * does not depend on whether the volume is ever entered. A player entering ends the level and
 * brings up the panel, whose buttons return through OnUIMessage and leave the scene by way of
 * FlowPanel.
 */
#include "game/SCRIPT/LavaWaterTrigger.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LavaWaterTrigger)

bool LavaWaterTrigger::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<LavaWaterTrigger>::Call(*this, method,
                                              {
                                                  {"Reklam", &LavaWaterTrigger::Reklam},
                                                  {"Restart", &LavaWaterTrigger::Restart},
                                                  {"LevelButton", &LavaWaterTrigger::LevelButton},
                                                  {"MapButton", &LavaWaterTrigger::MapButton},
                                              });
}

void LavaWaterTrigger::Start() {
    AdBreak::InitializeAds();
    gameObject()->tag = "Player";
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

void LavaWaterTrigger::Reklam() {
    AdBreak::Run();
}

void LavaWaterTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    // Comes before the panel and outside its check, so the level ends even when no panel is
    // assigned. True asks for the car to sink, unlike the finish in PanelTrigger.
    FlowPanel::EndLevel(true);
    // The report dereferences deadPanel, so it may run only after Show has returned true.
    if (FlowPanel::Show(deadPanel, *this, "deadPanel"))
        LevelResults::PanelShown(LevelPanel::Death, *deadPanel, &other);
}

void LavaWaterTrigger::Restart() {
    FlowPanel::Reload();
}

void LavaWaterTrigger::LevelButton() {
    FlowPanel::OpenLevelList();
}

void LavaWaterTrigger::MapButton() {
    FlowPanel::OpenMap();
}

} // namespace crumple
