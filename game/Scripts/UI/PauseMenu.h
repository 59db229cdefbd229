#pragma once
// The pause screen of a driving scene: Esc (or the window losing the focus) stops the
// game and shows Resume, Restart, Settings, Map and Quit; Esc again or Resume goes on. The game stands
// still through the engine's pause while the screen is up. One layer at a time: the settings page
// replaces the menu while it is open, and the menu does not open under a level's panel or an advert.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIMessageTarget.h"
#include <string>

namespace crumple {

class SettingsScreen;

class PauseMenu : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(PauseMenu)
public:
    static constexpr const char* kMapScene = "Map";

    Ref<GameObject> Panel;
    Ref<SettingsScreen> Settings;
    Ref<Selectable> FirstSelected;

    static void Fields(FieldSet<PauseMenu>& f);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    void Pause();
    void Resume();
    bool isPaused() const { return pausedByMe_; }

private:
    void OnFocusChanged(bool focused);
    bool PanelAbove() const;
    void Leave(); // resumes before the scene changes, so the next one does not start paused

    int focusToken_ = 0;
    bool pausedByMe_ = false;
};

} // namespace crumple
