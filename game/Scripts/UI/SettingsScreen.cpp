/*
 * Connects the settings widgets to the live and stored settings. Bind runs once, from Start or the
 * first Open, whichever comes sooner; it fills the lists and adds the handlers. Refresh goes the
 * other way and copies current settings into widgets and labels, so the toggle and slider handlers
 * change a setting first and then call it. Open, Close and ShowControls switch two pages over a
 * common shade, and Update lets Escape step back from the controls page to the settings page, then
 * out.
 */
#include "game/Scripts/UI/SettingsScreen.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/GamePlay/Controls/PadRumble.h"
#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include "game/Scripts/UI/QualitySwitch.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SettingsScreen)

void SettingsScreen::Fields(FieldSet<SettingsScreen>& f) {
    f.Add("Shade", &SettingsScreen::Shade);
    f.Add("Panel", &SettingsScreen::Panel);
    f.Add("ControlsPanel", &SettingsScreen::ControlsPanel);
    f.Add("Resolution", &SettingsScreen::Resolution);
    f.Add("Fullscreen", &SettingsScreen::Fullscreen);
    f.Add("VSync", &SettingsScreen::VSync);
    f.Add("Units", &SettingsScreen::Units);
    f.Add("FullscreenText", &SettingsScreen::FullscreenText);
    f.Add("VSyncText", &SettingsScreen::VSyncText);
    f.Add("UnitsText", &SettingsScreen::UnitsText);
    f.Add("Ghost", &SettingsScreen::Ghost);
    f.Add("GhostText", &SettingsScreen::GhostText);
    f.Add("Rumble", &SettingsScreen::Rumble);
    f.Add("RumbleText", &SettingsScreen::RumbleText);
    f.Add("MasterVolume", &SettingsScreen::MasterVolume);
    f.Add("EngineVolume", &SettingsScreen::EngineVolume);
    f.Add("EffectsVolume", &SettingsScreen::EffectsVolume);
    f.Add("MasterVolumeText", &SettingsScreen::MasterVolumeText);
    f.Add("EngineVolumeText", &SettingsScreen::EngineVolumeText);
    f.Add("EffectsVolumeText", &SettingsScreen::EffectsVolumeText);
    f.Add("Quality", &SettingsScreen::Quality);
    f.Add("FirstSelected", &SettingsScreen::FirstSelected);
}

// A display size missing from the list is added in its place: 1366 x 768 lands between 1280 x 720
// and 1600 x 900, as pairs sort by width, then height. A listed size is not doubled.
std::vector<std::pair<int, int>> SettingsScreen::ResolutionOptions(int w, int h) {
    std::vector<std::pair<int, int>> out = {
        {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    if (std::find(out.begin(), out.end(), std::pair(w, h)) == out.end()) out.push_back({w, h});
    std::sort(out.begin(), out.end());
    return out;
}

void SettingsScreen::Start() {
    Bind();
    // Covers a panel that is already showing when the scene starts, without going through Open.
    if (Panel && Panel->activeSelf()) Refresh();
}

void SettingsScreen::Bind() {
    // A second pass would add every handler twice, and one press of a toggle would then flip its
    // setting and flip it back.
    if (bound_) return;
    bound_ = true;
    KeyValueStore& kv = KeyValueStore::Shared();
    DisplayMode mode = Application::displayMode();
    resolutions_ = ResolutionOptions(mode.width, mode.height);
    if (Resolution) {
        std::vector<std::string> names;
        // The names keep the order of resolutions_, so the dropdown's index is also the index into
        // that list.
        for (auto [w, h] : resolutions_)
            names.push_back(std::to_string(w) + " x " + std::to_string(h));
        Resolution->ClearOptions();
        Resolution->AddOptions(names);
        Resolution->onValueChanged.Add([this](int index) {
            if (index < 0 || index >= static_cast<int>(resolutions_.size())) return;
            // Starting from the current mode keeps fullscreen and vsync as they are while the size
            // changes.
            DisplayMode m = Application::displayMode();
            m.width = resolutions_[index].first;
            m.height = resolutions_[index].second;
            Application::SetDisplayMode(m);
            // What is stored is the mode read back after the change, not the one asked for.
            Application::StoreDisplayMode(Application::displayMode());
        });
    }
    // The member pointer picks which flag of the mode to flip, so one lambda serves both buttons.
    // The click handler copies that pointer and does not capture the button reference, which ends
    // with this call.
    auto toggle = [this](const Ref<Button>& button, bool DisplayMode::*flag) {
        if (!button) return;
        button->onClick.Add([this, flag]() {
            DisplayMode m = Application::displayMode();
            m.*flag = !(m.*flag);
            Application::SetDisplayMode(m);
            Application::StoreDisplayMode(Application::displayMode());
            Refresh();
        });
    };
    toggle(Fullscreen, &DisplayMode::fullscreen);
    toggle(VSync, &DisplayMode::vsync);
    if (Units)
        Units->onClick.Add([this]() {
            bool km = GameSettings::CurrentMeasurementSystem() == MeasurementSystem::KM;
            GameSettings::SetMeasurementSystem(km ? MeasurementSystem::Mile : MeasurementSystem::KM);
            Refresh();
        });
    if (Ghost)
        Ghost->onClick.Add([this]() {
            KeyValueStore& store = KeyValueStore::Shared();
            // A missing key reads as 1, so the ghost starts out on and the first press stores 0.
            store.SetInt(RaceGhost::kEnabledKey, store.GetInt(RaceGhost::kEnabledKey, 1) != 0 ? 0 : 1);
            Refresh();
        });
    if (Rumble)
        Rumble->onClick.Add([this]() {
            PadRumble::SetEnabled(!PadRumble::Enabled());
            Refresh();
        });
    // The range is set before the value, and the listener is added last, so loading the stored
    // volume does not write it back. The listener fetches the store itself rather than holding the
    // local kv.
    auto volume = [this, &kv](const Ref<Slider>& slider, const char* key) {
        if (!slider) return;
        slider->minValue = 0;
        slider->maxValue = 100;
        slider->wholeNumbers = true;
        slider->keyStep = 5;
        slider->SetValueWithoutNotify(static_cast<float>(kv.GetInt(key, kDefaultVolume)));
        slider->onValueChanged.Add([this, key](float v) {
            KeyValueStore::Shared().SetInt(key, static_cast<int>(v));
            Refresh();
        });
    };
    volume(MasterVolume, kMasterVolumeKey);
    volume(EngineVolume, kEngineVolumeKey);
    volume(EffectsVolume, kEffectsVolumeKey);
    if (Quality) {
        Quality->ClearOptions();
        Quality->AddOptions(QualitySettings::names());
        Quality->onValueChanged.Add([](int level) {
            QualitySettings::SetQualityLevel(level);
            // The level is read back from the engine, so the stored one is the level in force.
            KeyValueStore::Shared().SetInt(QualitySwitch::kQualityKey, QualitySettings::GetQualityLevel());
        });
    }
}

// The dropdowns are set without notifying; otherwise showing the current mode would run the
// handlers that set and store it.
void SettingsScreen::Refresh() {
    DisplayMode mode = Application::displayMode();
    if (Resolution) {
        auto it = std::find(resolutions_.begin(), resolutions_.end(), std::pair(mode.width, mode.height));
        // A size that is not in the list, such as one taken on after Bind, leaves the dropdown's
        // choice as it was.
        if (it != resolutions_.end())
            Resolution->SetValueWithoutNotify(static_cast<int>(it - resolutions_.begin()));
    }
    if (FullscreenText) FullscreenText->text = mode.fullscreen ? "On" : "Off";
    if (VSyncText) VSyncText->text = mode.vsync ? "On" : "Off";
    if (UnitsText)
        UnitsText->text = GameSettings::CurrentMeasurementSystem() == MeasurementSystem::KM ? "km/h" : "mph";
    KeyValueStore& kv = KeyValueStore::Shared();
    if (GhostText) GhostText->text = kv.GetInt(RaceGhost::kEnabledKey, 1) != 0 ? "On" : "Off";
    if (RumbleText) RumbleText->text = PadRumble::Enabled() ? "On" : "Off";
    auto show = [&kv](const Ref<Text>& text, const char* key) {
        if (text) text->text = std::to_string(kv.GetInt(key, kDefaultVolume));
    };
    show(MasterVolumeText, kMasterVolumeKey);
    show(EngineVolumeText, kEngineVolumeKey);
    show(EffectsVolumeText, kEffectsVolumeKey);
    if (Quality) Quality->SetValueWithoutNotify(QualitySettings::GetQualityLevel());
}

// Either page counts as open, but the shade alone does not.
bool SettingsScreen::isOpen() const {
    return (Panel && Panel->activeSelf()) || (ControlsPanel && ControlsPanel->activeSelf());
}

// Lets the pause menu tell that an Escape press was already used here, even though the page it
// closed no longer reports itself open. It holds only for the frame of the press.
bool SettingsScreen::tookEscapeThisFrame() const {
    return escapeFrame_ == Time::frameCount();
}

void SettingsScreen::Open() {
    // Open may come before Start has run, so the widgets are bound here if they are not yet.
    Bind();
    ShowControls(false);
    Refresh();
    if (Selectable* first = FirstSelected.get()) first->Select();
}

// May be called with nothing open; the pause menu does so each time it resumes.
void SettingsScreen::Close() {
    if (Shade) Shade->SetActive(false);
    if (Panel) Panel->SetActive(false);
    if (ControlsPanel) ControlsPanel->SetActive(false);
}

// Shows one page and hides the other, so the two are not up together.
void SettingsScreen::ShowControls(bool controls) {
    if (Shade) Shade->SetActive(true);
    if (Panel) Panel->SetActive(!controls);
    if (ControlsPanel) ControlsPanel->SetActive(controls);
}

void SettingsScreen::Update() {
    if (!isOpen() || !InputHelper::EscapeWasPresed()) return;
    UISystem* ui = UISystem::Current();
    if (ui && ui->navigationSuspended()) return; // the controls page is waiting for a key
    // These early returns leave escapeFrame_ alone. The page is still open then, and that by
    // itself keeps the pause menu from acting on the key.
    for (Dropdown* d : GetComponentsInChildren<Dropdown>())
        if (d->isShown()) return; // Esc closes the open list first
    // Stamped ahead of both outcomes, as stepping back and closing each use up the press.
    escapeFrame_ = Time::frameCount();
    if (ControlsPanel && ControlsPanel->activeSelf()) {
        // Going back through Open also rereads the settings and puts the focus on the first
        // control.
        Open();
        return;
    }
    Close();
}

bool SettingsScreen::OnUIMessage(const std::string& method, const std::string&) {
    if (method == "Open") {
        Open();
        return true;
    }
    if (method == "Close") {
        Close();
        return true;
    }
    if (method == "Controls") {
        ShowControls(true);
        return true;
    }
    if (method == "BackToSettings") {
        Open();
        return true;
    }
    return false;
}

} // namespace crumple
