/*
 * Halts and restarts the engine around one menu, and keeps a single layer on screen. Escape, a
 * lost window focus and button messages lead to Pause or Resume; on these three routes PanelAbove
 * is asked before pausing. pausedByMe_ ties it together: it marks the engine's pause as this
 * menu's own, so Resume lifts no other pause, and Update only swaps the panel with the settings
 * page while it is set.
 */
#include "game/Scripts/UI/PauseMenu.h"
#include "engine/platform/Application.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/UI/SettingsScreen.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(PauseMenu)

void PauseMenu::Fields(FieldSet<PauseMenu>& f) {
    f.Add("Panel", &PauseMenu::Panel);
    f.Add("Settings", &PauseMenu::Settings);
    f.Add("FirstSelected", &PauseMenu::FirstSelected);
}

void PauseMenu::OnEnable() {
    if (Panel) Panel->SetActive(false);
    focusToken_ = Application::OnFocusChanged().Add([this](bool focused) { OnFocusChanged(focused); });
}

void PauseMenu::OnDisable() {
    // The handler captures this, so it must not outlive the enabled component.
    Application::OnFocusChanged().Remove(focusToken_);
    // Otherwise the engine would stay paused with no menu left to resume it.
    if (pausedByMe_) Resume();
}

void PauseMenu::OnFocusChanged(bool focused) {
    if (!focused && !pausedByMe_ && !PanelAbove()) Pause();
}

// A level's panel (finish, "You fell in!", fuel, break) or an advert drawn above this menu, with buttons
// up: that layer is the one taking input, so the pause menu does not open under it.
bool PauseMenu::PanelAbove() const {
    auto* own = GetComponentInParent<Canvas>();
    // With no canvas above it the menu counts as order 0, so an active control on a canvas of
    // order 1 blocks it.
    int order = own ? own->sortingOrder : 0;
    for (Canvas* canvas : FindObjectsOfType<Canvas>()) {
        if (canvas == own || canvas->sortingOrder <= order) continue;
        for (Selectable* s : canvas->GetComponentsInChildren<Selectable>())
            if (s->isActiveAndEnabled()) return true;
    }
    return false;
}

void PauseMenu::Update() {
    SettingsScreen* settings = Settings.get();
    bool settingsOpen = settings && settings->isOpen();
    // One layer at a time: the settings page stands in for the pause menu while it is up.
    if (Panel && pausedByMe_ && Panel->activeSelf() == settingsOpen) {
        // The two being equal means both are up or both are down. After the settings page closes
        // both are false, so the panel returns and takes the focus again.
        Panel->SetActive(!settingsOpen);
        if (!settingsOpen)
            if (Selectable* first = FirstSelected.get()) first->Select();
    }
    if (!InputHelper::EscapeWasPresed()) return;
    // The settings page may have closed on this same key press earlier in the frame; without the
    // second test that press would also resume the game.
    if (settings && (settingsOpen || settings->tookEscapeThisFrame())) return;
    if (pausedByMe_)
        Resume();
    else if (!PanelAbove())
        Pause();
}

void PauseMenu::Pause() {
    if (Engine* e = Engine::TryCurrent()) e->SetPaused(true);
    pausedByMe_ = true;
    if (Panel) Panel->SetActive(true);
    Application::SetCursorLockState(CursorLockMode::None);
    if (Selectable* first = FirstSelected.get()) first->Select();
}

void PauseMenu::Resume() {
    // Resume can arrive while the settings page is up, so that page goes too.
    if (Settings) Settings->Close();
    if (Panel) Panel->SetActive(false);
    if (pausedByMe_)
        if (Engine* e = Engine::TryCurrent()) e->SetPaused(false);
    pausedByMe_ = false;
}

void PauseMenu::Leave() {
    Resume();
}

bool PauseMenu::OnUIMessage(const std::string& method, const std::string&) {
    if (method == "Resume") {
        Resume();
    } else if (method == "Pause") {
        if (!pausedByMe_ && !PanelAbove()) Pause();
    } else if (method == "Restart") {
        Leave();
        if (GameController* game = GameController::Instance())
            game->RestartScene();
        else
            SceneManager::ReloadActiveScene();
    } else if (method == "Settings") {
        if (Settings) Settings->Open();
    } else if (method == "Map") {
        Leave();
        SceneManager::LoadScene(kMapScene);
    } else if (method == "Quit") {
        Leave();
        Application::Quit();
    } else {
        return false;
    }
    return true;
}

} // namespace crumple
