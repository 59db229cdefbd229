#pragma once
// The keys and pad buttons on screen: shown by itself for a few seconds the first time a player drives
// (remembered under the key "ControlsHelpSeen"), and again for as long as wanted with H (H again, or the
// time running out, hides it). Real time, so it also counts down while the game is paused or slowed.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace crumple {

class ControlsHelp : public Behaviour {
    CRUMPLE_COMPONENT(ControlsHelp)
public:
    static constexpr const char* kSeenKey = "ControlsHelpSeen";

    Ref<GameObject> Panel;    // what is shown and hidden
    float ShowSeconds = 8.0f; // how long it stays up on its own

    static void Fields(FieldSet<ControlsHelp>& f) {
        f.Add("Panel", &ControlsHelp::Panel);
        f.Add("ShowSeconds", &ControlsHelp::ShowSeconds);
    }

    void Start() override;
    void Update() override;
    void Show();
    void Hide();
    bool isShown() const { return Panel && Panel->activeSelf(); }

private:
    double hideAt_ = 0.0; // real time
};

} // namespace crumple
