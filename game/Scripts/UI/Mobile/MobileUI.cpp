/*
 * Sets up the touch controls and routes their taps. Awake decides by platform whether the object
 * stays active, finds the input if none was assigned and hands it to the schemes; Start then
 * restores the chosen scheme and binds the buttons. Switching schemes only turns their objects on
 * and off, so the wiring done in Awake stays in place. The selected index is read from storage in
 * Start, then advanced and saved by the next-scheme button.
 */
#include "game/Scripts/UI/Mobile/MobileUI.h"
#include "engine/platform/AdvertisingService.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/UI/Mobile/MobileControls/BaseControls.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include "game/Scripts/Utils/Exts/OtherExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MobileUI)

void MobileUI::Fields(FieldSet<MobileUI>& f) {
    f.Add("UserInput", &MobileUI::UserInput);
    f.Add("PlayerController", &MobileUI::PlayerController);
    f.Add("CurrentControlText", &MobileUI::CurrentControlText);
    f.Add("AllControls", &MobileUI::AllControls);
    f.Add("NextGearBtn", &MobileUI::NextGearBtn);
    f.Add("PrevGearBtn", &MobileUI::PrevGearBtn);
    f.Add("SwitchLightsBtn", &MobileUI::SwitchLightsBtn);
    f.Add("SwitchLeftTurnSignalBtn", &MobileUI::SwitchLeftTurnSignalBtn);
    f.Add("SwitchRightTurnSignalBtn", &MobileUI::SwitchRightTurnSignalBtn);
    f.Add("SwitchAlarmBtn", &MobileUI::SwitchAlarmBtn);
    f.Add("ConnectTrailerBtn", &MobileUI::ConnectTrailerBtn);
    f.Add("ResetCarBtn", &MobileUI::ResetCarBtn);
    f.Add("ChangeViewBtn", &MobileUI::ChangeViewBtn);
    f.Add("RestoreCarBtn", &MobileUI::RestoreCarBtn);
    f.Add("RestartSceneBtn", &MobileUI::RestartSceneBtn);
    f.Add("SetNextCarBtn", &MobileUI::SetNextCarBtn);
    f.Add("ExitFromCar", &MobileUI::ExitFromCar);
    f.Add("SelectNextControl", &MobileUI::SelectNextControl);
}

void MobileUI::Awake() {
    bool mobile = GameSettings::IsMobilePlatform();
    gameObject()->SetActive(mobile);
    if (!mobile) return;
    // An assigned input wins; otherwise it is searched for below the parent player controller. The
    // type is qualified because the member PlayerController hides it inside this class.
    if (!UserInput)
        if (auto* pc = GetComponentInParent<crumple::PlayerController>(true))
            UserInput = pc->GetComponentInChildren<CarControllerInput>(true);
    // The schemes about to be switched off get the input too, since SelectControl does not call
    // Init later.
    for (const Ref<BaseControls>& scheme : AllControls)
        if (BaseControls* s = scheme.get()) s->Init(UserInput.get());
}

void MobileUI::Start() {
    // Comes before BindButtons, which may ask for an interstitial.
    AdvertisingService::Get().Initialize();
    if (!gameObject()->activeInHierarchy()) return;
    if (!PlayerController) PlayerController = GetComponentInParent<crumple::PlayerController>(true);
    if (SelectNextControl) SelectNextControl->onClick.Add(this, &MobileUI::OnSelectNextControl);
    _SelectedIndex = KeyValueStore::Shared().GetInt(kSchemeKey, 0);
    SelectControl(_SelectedIndex);
    BindButtons();
}

void MobileUI::BindButtons() {
    // Binds a button to an input method given as a member pointer. The input is looked up at the
    // click, so a tap without one does nothing; a missing button is skipped.
    auto onInput = [this](const Ref<Button>& button, void (CarControllerInput::*action)()) {
        if (!button) return;
        button->onClick.Add([this, action]() {
            if (CarControllerInput* input = UserInput.get()) (input->*action)();
        });
    };
    onInput(NextGearBtn, &CarControllerInput::NextGear);
    onInput(PrevGearBtn, &CarControllerInput::PrevGear);
    onInput(SwitchLightsBtn, &CarControllerInput::SwitchLights);
    onInput(SwitchLeftTurnSignalBtn, &CarControllerInput::SwitchLeftTurnSignal);
    onInput(SwitchRightTurnSignalBtn, &CarControllerInput::SwitchRightTurnSignal);
    onInput(SwitchAlarmBtn, &CarControllerInput::SwitchAlarm);
    onInput(ConnectTrailerBtn, &CarControllerInput::ConnectTrailer);
    onInput(ResetCarBtn, &CarControllerInput::ResetCar);
    onInput(ChangeViewBtn, &CarControllerInput::ChangeView);
    onInput(RestoreCarBtn, &CarControllerInput::RestoreCar);
    if (RestartSceneBtn) {
        // A level whose panel offers a restart opens with an advert break.
        AdvertisingService& ads = AdvertisingService::Get();
        if (ads.IsInterstitialAvailable()) ads.ShowInterstitial();
        RestartSceneBtn->onClick.Add([]() {
            // The controller is fetched at the tap rather than captured, so a tap with no instance
            // is ignored.
            if (auto* game = GameController::Instance()) game->RestartScene();
        });
    }
    if (SetNextCarBtn)
        SetNextCarBtn->onClick.Add([]() {
            if (auto* game = GameController::Instance()) game->SetNextCar();
        });
    if (ExitFromCar) {
        // Decided once, here: a later change to CanExitFromCar neither shows nor hides the button.
        bool canExit = PlayerController && PlayerController->CanExitFromCar;
        OtherExtentions::SetActive(ExitFromCar.get(), canExit);
        if (canExit)
            ExitFromCar->onClick.Add([this]() {
                if (PlayerController) PlayerController->ExitFromCar();
            });
    }
}

void MobileUI::SelectControl(int index) {
    // An index that matches no entry, such as 5 with three schemes, switches them all off and
    // leaves the label as it was.
    for (size_t i = 0; i < AllControls.size(); ++i)
        if (BaseControls* s = AllControls[i].get()) s->gameObject()->SetActive(static_cast<int>(i) == index);
    // A separate pass, so the label is chosen after all the switching is done. activeInHierarchy
    // also needs the parents to be active, so under a hidden panel the text does not change.
    for (const Ref<BaseControls>& scheme : AllControls)
        if (BaseControls* s = scheme.get(); s && s->gameObject()->activeInHierarchy() && CurrentControlText)
            CurrentControlText->text = s->gameObject()->name;
}

void MobileUI::OnSelectNextControl() {
    int count = static_cast<int>(AllControls.size());
    if (count == 0) return; // nothing to cycle through
    // The upper bound is the last valid index, 2 for three schemes. The empty case has to return
    // first, or the bound would be -1.
    _SelectedIndex = MathExtentions::Repeat(_SelectedIndex + 1, 0, count - 1);
    KeyValueStore::Shared().SetInt(kSchemeKey, _SelectedIndex);
    SelectControl(_SelectedIndex);
}

void MobileUI::MapScene() {
    SceneManager::LoadScene(kMapScene);
}

} // namespace crumple
