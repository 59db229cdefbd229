#pragma once
// A level with a goal: the racing panel when the player reaches the goal volume (in a race of several laps,
// on the last); restart the level, the
// next level, the level's own list and the map.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class AdButtons : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(AdButtons)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    Ref<GameObject> RacingPanel; // authored

    static void Fields(FieldSet<AdButtons>& f) { f.Add("RacingPanel", &AdButtons::RacingPanel); }

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void RestartButton();
    void NextButton();
    void LevelButton();
    void MapButton();
};

} // namespace crumple
