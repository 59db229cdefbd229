#pragma once
// The finish line of a level: its panel when the player's car enters the volume (a rival crossing first
// ends nothing); next level, back to the level's own list, restart, the map. Next on the last level of the
// build opens that level's list, since there is no level after it.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class PanelTrigger : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(PanelTrigger)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    Ref<GameObject> Panel; // authored: the finish panel

    static void Fields(FieldSet<PanelTrigger>& f) { f.Add("Panel", &PanelTrigger::Panel); }

    void OnTriggerEnter(Collider& other) override;
    void NextButton();
    void LevelButton();
    void RestartButton();
    void MapButton();
};

} // namespace crumple
