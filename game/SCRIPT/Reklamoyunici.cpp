/*
 * Interrupts a level on a repeating timer. Start prepares the adverts and arms the timer; each
 * tick shows the panel and schedules one advert through Reklamac. OnUIMessage also exposes both
 * timer steps by name, so a button can trigger them outside the schedule.
 */
#include "game/SCRIPT/Reklamoyunici.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Reklamoyunici)

bool Reklamoyunici::OnUIMessage(const std::string& method, const std::string&) {
    return UIHandlers<Reklamoyunici>::Call(*this, method,
                                           {
                                               {"Benzinbiter", &Reklamoyunici::Benzinbiter},
                                               {"Reklamac", &Reklamoyunici::Reklamac},
                                               {"benzindoldur", &Reklamoyunici::benzindoldur},
                                           });
}

void Reklamoyunici::Start() {
    AdBreak::InitializeAds();
    // First delay and period are equal: panels come at 55 s and 110 s, their adverts at 56 s and
    // 111 s.
    InvokeRepeating(
        "Benzinbiter", [this] { Benzinbiter(); }, FuelPeriodSeconds, FuelPeriodSeconds);
}

void Reklamoyunici::Benzinbiter() {
    // No collider caused this panel, hence the nullptr in the report; Show guards the dereference.
    if (FlowPanel::Show(benzinbitti, *this, "benzinbitti"))
        LevelResults::PanelShown(LevelPanel::FuelOut, *benzinbitti, nullptr);
    Invoke(
        "Reklamac", [this] { Reklamac(); }, AdvertDelaySeconds);
}

void Reklamoyunici::Reklamac() {
    AdBreak::Run();
}

void Reklamoyunici::benzindoldur() {
    FlowPanel::Hide(benzinbitti, *this, "benzinbitti");
}

} // namespace crumple
