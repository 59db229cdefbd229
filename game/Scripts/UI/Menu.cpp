/*
 * Runs a menu whose buttons load scenes, with an optional split-screen section that assigns a
 * gamepad to each of two players. Awake sets the initial visibility and cursor and wires the
 * buttons, and Start fills the gamepad lists. After that, Escape toggles the menu if it may be
 * hidden, and each gamepad choice is stored and passed to CarControllerInput.
 */
#include "game/Scripts/UI/Menu.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/Utils/SoundHelper.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Menu)
CRUMPLE_REGISTER_ENUM(CursorLockMode, {"None", CursorLockMode::None}, {"Locked", CursorLockMode::Locked},
                      {"Confined", CursorLockMode::Confined})

void Menu::Fields(FieldSet<Menu>& f) {
    f.Add("ButtonScenes", &Menu::ButtonScenes);
    f.Add("CanHideMainMenu", &Menu::CanHideMainMenu);
    f.Add("MainParent", &Menu::MainParent);
    f.Add("SplitScreenParent", &Menu::SplitScreenParent);
    f.Add("GamepadPlayer1", &Menu::GamepadPlayer1);
    f.Add("GamepadPlayer2", &Menu::GamepadPlayer2);
    f.Add("HelpTextGO", &Menu::HelpTextGO);
    f.Add("CursorMode", &Menu::CursorMode);
}

void Menu::Awake() {
    // A menu that can be hidden starts hidden, with the cursor in CursorMode; one that cannot
    // starts visible with a free cursor.
    if (MainParent) MainParent->SetActive(!CanHideMainMenu);
    if (!GameSettings::IsMobilePlatform())
        Application::SetCursorLockState(CanHideMainMenu ? CursorMode : CursorLockMode::None);
    for (const ButtonScene& bs : ButtonScenes) {
        if (!bs.Btn) continue;
        // The name is copied into the handler, so later changes to ButtonScenes do not affect a
        // wired button.
        std::string scene = bs.Scene.SceneName;
        bs.Btn->onClick.Add([scene]() { SceneManager::LoadScene(scene); });
    }
    if (GameSettings::IsMobilePlatform() && HelpTextGO) HelpTextGO->SetActive(false);
}

void Menu::Start() {
    // Both input and sound must support split screen; otherwise the section is hidden and its
    // lists stay unfilled.
    bool split = InputHelper::InputSupportSplitScreen && SoundHelper::SoundSupportSplitScreen;
    if (SplitScreenParent) SplitScreenParent->SetActive(split);
    if (!split) return;
    std::vector<std::string> names;
    InputHelper::GetGamepadNames(names);
    // "None" takes index 0, so gamepad n is option n and a stored 0 means no pad.
    std::vector<std::string> options{"None"};
    options.insert(options.end(), names.begin(), names.end());
    FillGamepads(GamepadPlayer1.get(), options, kGamePadP1Key);
    FillGamepads(GamepadPlayer2.get(), options, kGamePadP2Key);
    if (GamepadPlayer1) GamepadPlayer1->onValueChanged.Add(this, &Menu::OnChangeGamepadP1);
    if (GamepadPlayer2) GamepadPlayer2->onValueChanged.Add(this, &Menu::OnChangeGamepadP2);
}

void Menu::FillGamepads(Dropdown* dropdown, const std::vector<std::string>& options, const char* key) {
    if (!dropdown) return;
    dropdown->ClearOptions();
    dropdown->AddOptions(options);
    int stored = KeyValueStore::Shared().GetInt(key, 0);
    // A stored choice may exceed the pads now connected: with one pad there are two options, so a
    // stored 2 shows as "None". Setting it without notifying leaves the stored value untouched.
    dropdown->SetValueWithoutNotify(stored >= 0 && stored < static_cast<int>(options.size()) ? stored : 0);
}

void Menu::OnChangeGamepadP1(int value) {
    KeyValueStore::Shared().SetInt(kGamePadP1Key, value);
    CarControllerInput::GamepadP1no = value;
    // One pad cannot serve both players: if player 1 picks 2 while player 2 has 2, player 2 falls
    // back to "None". Zero is exempt, so both may have no pad and the two handlers cannot keep
    // resetting each other.
    if (value != 0 && GamepadPlayer2 && GamepadPlayer2->value == value) GamepadPlayer2->SetValue(0);
}

void Menu::OnChangeGamepadP2(int value) {
    KeyValueStore::Shared().SetInt(kGamePadP2Key, value);
    CarControllerInput::GamepadP2no = value;
    if (value != 0 && GamepadPlayer1 && GamepadPlayer1->value == value) GamepadPlayer1->SetValue(0);
}

void Menu::SetShown(bool shown) {
    if (MainParent) MainParent->SetActive(shown);
    if (!GameSettings::IsMobilePlatform())
        Application::SetCursorLockState(shown ? CursorLockMode::None : CursorMode);
}

void Menu::Update() {
    if (!CanHideMainMenu || !InputHelper::EscapeWasPresed()) return;
    bool shown = MainParent && MainParent->activeSelf();
    // With fewer than two scenes in the build, Escape only ever hides the menu.
    SetShown(SceneManager::sceneCountInBuildSettings() >= 2 ? !shown : false);
}

} // namespace crumple
