/*
 * Runs a repeating break inside a level. Start gets the adverts ready and arms a repeating timer;
 * each tick tries to show the panel, then arms a second, one-shot timer that runs the advert. The
 * panel's buttons come back through OnUIMessage, which picks the handler by its exact name.
 */
#include "game/SCRIPT/AdSecond.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AdSecond)

bool AdSecond::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<AdSecond>::Call(*this, method,
                                      {
                                          {"BreakTime", &AdSecond::BreakTime},
                                          {"Reklam", &AdSecond::Reklam},
                                          {"Continue", &AdSecond::Continue},
                                          {"MapButton", &AdSecond::MapButton},
                                          {"RestartButton", &AdSecond::RestartButton},
                                      });
}

void AdSecond::Start() {
    AdBreak::InitializeAds();
    // The period is also the first delay, so nothing shows at level start: panels come at 150 s
    // and 300 s, adverts at 151 s and 301 s.
    InvokeRepeating(
        "BreakTime", [this] { BreakTime(); }, BreakPeriodSeconds, BreakPeriodSeconds);
}

void AdSecond::BreakTime() {
    if (FlowPanel::Show(BreakTimePanel, *this, "BreakTimePanel"))
        LevelResults::PanelShown(LevelPanel::BreakTime, *BreakTimePanel, nullptr);
    // Outside the if, so an empty panel field costs the panel but not the advert.
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

void AdSecond::Reklam() {
    AdBreak::Run();
}

void AdSecond::Continue() {
    FlowPanel::Hide(BreakTimePanel, *this, "BreakTimePanel");
}

void AdSecond::MapButton() {
    SceneManager::LoadScene(1);
}

// The reload is requested first and takes effect at the end of the frame; the advert comes up meanwhile.
void AdSecond::RestartButton() {
    FlowPanel::Reload();
    AdBreak::Run();
}

} // namespace crumple
