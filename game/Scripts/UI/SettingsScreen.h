#pragma once
// The settings screen: display (resolution, fullscreen, vsync), the three volumes, the units of speed,
// the quality level and the controls page. Every change applies at once and is kept in the key-value
// store ("ScreenWidth", "ScreenHeight", "Fullscreen", "VSync", "MasterVolume", "EngineVolume",
// "EffectsVolume" 0..100, "MeasurementSystem", "Quality", "GhostEnabled", "PadRumble"). Opened by a button
// call {"method": "Open"} on its object; Esc, pad B or its back button close it.
#include "engine/platform/VolumeSettings.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIMessageTarget.h"
#include <string>
#include <vector>

namespace crumple {

class KeyRemapPanel;

class SettingsScreen : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(SettingsScreen)
public:
    static constexpr const char* kMasterVolumeKey = VolumeSettings::kMasterKey;
    static constexpr const char* kEngineVolumeKey = VolumeSettings::kEngineKey;
    static constexpr const char* kEffectsVolumeKey = VolumeSettings::kEffectsKey;
    static constexpr int kDefaultVolume = VolumeSettings::kDefault;

    Ref<GameObject> Shade;         // full-screen, under the pages: presses beside them reach nothing below
    Ref<GameObject> Panel;         // the settings page
    Ref<GameObject> ControlsPanel; // the remapping page, shown instead of the settings page
    Ref<Dropdown> Resolution;
    Ref<Button> Fullscreen, VSync, Units, Ghost, Rumble;
    Ref<Text> FullscreenText, VSyncText, UnitsText, GhostText, RumbleText;
    Ref<Slider> MasterVolume, EngineVolume, EffectsVolume;
    Ref<Text> MasterVolumeText, EngineVolumeText, EffectsVolumeText;
    Ref<Dropdown> Quality;
    Ref<Selectable> FirstSelected;

    static void Fields(FieldSet<SettingsScreen>& f);

    void Start() override;
    void Update() override;
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    void Open();
    void Close();
    bool isOpen() const;
    // Esc was used by this screen this frame (so a pause menu under it does not also take it).
    bool tookEscapeThisFrame() const;

    // The resolutions offered: common 16:9 sizes and the current one.
    static std::vector<std::pair<int, int>> ResolutionOptions(int currentWidth, int currentHeight);

private:
    void Bind();
    void Refresh();
    void ShowControls(bool controls);

    std::vector<std::pair<int, int>> resolutions_;
    bool bound_ = false;
    long escapeFrame_ = -1;
};

} // namespace crumple
