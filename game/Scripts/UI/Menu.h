#pragma once
// The in-scene menu: buttons that open scenes, a panel that Esc shows and hides (when it may be hidden),
// and the game-pad choice for two players (shown only where split screen is supported, which it is not).
#include "engine/platform/Application.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/Scripts/Utils/SceneField.h"
#include <vector>

namespace crumple {

struct ButtonScene {
    Ref<Button> Btn;
    SceneField Scene;
    static void Fields(FieldSet<ButtonScene>& f) {
        f.Add("Btn", &ButtonScene::Btn);
        f.Add("Scene", &ButtonScene::Scene);
    }
};

class Menu : public Behaviour {
    CRUMPLE_COMPONENT(Menu)
public:
    static constexpr const char* kGamePadP1Key = "GamePadP1";
    static constexpr const char* kGamePadP2Key = "GamePadP2";

    std::vector<ButtonScene> ButtonScenes;
    bool CanHideMainMenu = false;
    Ref<GameObject> MainParent;
    Ref<GameObject> SplitScreenParent;
    Ref<Dropdown> GamepadPlayer1, GamepadPlayer2;
    Ref<GameObject> HelpTextGO;
    CursorLockMode CursorMode = CursorLockMode::None;

    static void Fields(FieldSet<Menu>& f);

    void Awake() override;
    void Start() override;
    void Update() override;

    void OnChangeGamepadP1(int value);
    void OnChangeGamepadP2(int value);
    // Shows or hides the main panel as Esc does (and sets the cursor to match).
    void SetShown(bool shown);

private:
    void FillGamepads(Dropdown* dropdown, const std::vector<std::string>& options, const char* key);
};

} // namespace crumple
