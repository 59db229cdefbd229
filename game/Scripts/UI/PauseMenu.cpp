/*
 * Three sources drive this menu: Esc polled in Update, the focus callback, and the messages of its
 * buttons. They end in Pause or Resume, and pausedByMe_ records which of the two applies next.
 * Settings gets first claim on Esc, so the menu reacts only when that screen neither is open nor
 * has just used the key.
 */
#include "game/Scripts/UI/PauseMenu.h"
#include "engine/platform/Application.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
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
    // The callback captures this, so the token is kept for OnDisable to remove it.
    focusToken_ = Application::OnFocusChanged().Add([this](bool focused) { OnFocusChanged(focused); });
}

void PauseMenu::OnDisable() {
    Application::OnFocusChanged().Remove(focusToken_);
    // Without this, disabling the menu while paused would leave the engine paused with no Update
    // here to end it.
    if (pausedByMe_) Resume();
}

void PauseMenu::OnFocusChanged(bool focused) {
    // Regaining the focus does not resume. Losing it while already paused does nothing, so the
    // current selection is kept.
    if (!focused && !pausedByMe_) Pause();
}

void PauseMenu::Update() {
    if (!InputHelper::EscapeWasPresed()) return;
    // Both tests are needed: if this Update runs first, the screen is still open; if it runs
    // second, the screen may have closed already and only its frame stamp tells.
    if (SettingsScreen* s = Settings.get(); s && (s->isOpen() || s->tookEscapeThisFrame())) return;
    pausedByMe_ ? Resume() : Pause();
}

void PauseMenu::Pause() {
    if (Engine* e = Engine::TryCurrent()) e->SetPaused(true);
    pausedByMe_ = true;
    if (Panel) Panel->SetActive(true);
    Application::SetCursorLockState(CursorLockMode::None);
    if (Selectable* first = FirstSelected.get()) first->Select();
}

void PauseMenu::Resume() {
    if (Settings) Settings->Close();
    if (Panel) Panel->SetActive(false);
    // A Resume message can arrive while this menu is not pausing; a pause set by something else
    // then stays.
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
        if (!pausedByMe_) Pause();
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
