#pragma once
// The fuel timer in a level: every 55 s the fuel-out panel, and 1 s later an interstitial break, whether
// or not the panel was closed in between. benzindoldur ("refuel") hides the panel; the timer goes on.
// The timers run on game time: slow motion stretches them and a pause (an advert, the pause menu) holds them.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class Reklamoyunici : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(Reklamoyunici)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr float FuelPeriodSeconds = 55.0f;
    static constexpr float AdvertDelaySeconds = 1.0f;

    Ref<GameObject> benzinbitti; // authored: the fuel-out panel

    static void Fields(FieldSet<Reklamoyunici>& f) { f.Add("benzinbitti", &Reklamoyunici::benzinbitti); }

    void Start() override;
    void Benzinbiter();
    void Reklamac();
    void benzindoldur();
};

} // namespace crumple
