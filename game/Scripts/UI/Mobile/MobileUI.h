#pragma once
// The on-screen controls of a phone or tablet: the interchangeable control schemes (one active, the
// choice kept under "MobileControlsIndex") and the one-tap buttons wired to the input, the game
// controller and the player controller. Off a mobile platform it switches itself off at creation.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include <vector>

namespace crumple {

class CarControllerInput;
class PlayerController;
class BaseControls;

class MobileUI : public Behaviour {
    CRUMPLE_COMPONENT(MobileUI)
public:
    static constexpr const char* kSchemeKey = "MobileControlsIndex";
    static constexpr int kMapScene = 2; // the Crash level list

    Ref<CarControllerInput> UserInput; // empty: the input of the player controller above
    Ref<::crumple::PlayerController> PlayerController;
    Ref<Text> CurrentControlText;
    std::vector<Ref<BaseControls>> AllControls;
    Ref<Button> NextGearBtn, PrevGearBtn, SwitchLightsBtn, SwitchLeftTurnSignalBtn, SwitchRightTurnSignalBtn,
        SwitchAlarmBtn, ConnectTrailerBtn, ResetCarBtn, ChangeViewBtn, RestoreCarBtn, RestartSceneBtn, SetNextCarBtn,
        ExitFromCar, SelectNextControl;

    static void Fields(FieldSet<MobileUI>& f);

    void Awake() override;
    void Start() override;

    void SelectControl(int index);
    void OnSelectNextControl();
    void MapScene();

    int SelectedIndex() const { return _SelectedIndex; }

private:
    void BindButtons();

    int _SelectedIndex = 0;
};

} // namespace crumple
