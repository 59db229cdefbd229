#pragma once
// The finish line of a level: its panel when anything enters the volume (any car, not only the player's);
// next level, back to the Ramp list, restart. Next on the last level of the build opens the Ramp list,
// the list that level belongs to, since there is no level after it.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class PanelTrigger : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(PanelTrigger)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    static constexpr int LevelListScene = 5;

    Ref<GameObject> Panel; // authored: the finish panel

    static void Fields(FieldSet<PanelTrigger>& f) { f.Add("Panel", &PanelTrigger::Panel); }

    void OnTriggerEnter(Collider& other) override;
    void NextButton();
    void LevelButton();
    void RestartButton();
};

} // namespace crumple
