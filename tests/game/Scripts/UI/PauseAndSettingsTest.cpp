// Pausing and the settings screen as a player uses them: Esc and focus loss pause the driving scene,
// the settings keep their values, and a remapped key is still remapped after a restart.
#include "../GamePlay/PlayerControl/PlayerTestWorld.h"
#include "engine/core/Log.h"
#include "engine/input/BindingOverrides.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/UserBindings.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/UI/KeyRemapPanel.h"
#include "game/Scripts/UI/PauseMenu.h"
#include "game/Scripts/UI/SettingsScreen.h"
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace crumple::test {
namespace {

// Drives the pause menu, the settings page and the key remap panel through simulated key taps and
// direct calls on a headless player world. The constructor only adds a UI system; a test that
// needs the car and the pause screen calls Bind first, since `car`, `player` and `pause` stay null
// until then. The raw pointers refer to objects living inside `world`, so none may be deleted
// here. Display mode, quality level, window focus and stored settings are reached through static
// calls and outlive a single fixture, which is why some tests put them back.
class PauseAndSettings : public ::testing::Test {
protected:
    PauseAndSettings() {
        // The engine takes ownership through the unique_ptr and hands back the plain pointer,
        // which the tests use to ask for the focused control.
        ui = world.engine.AddSystem(std::make_unique<UISystem>());
        ui->SetScreenSize({1920, 1080});
    }
    // Kept apart from the constructor because the ASSERT macros expand to a return statement and
    // need a void function. The order matters: both objects are spawned and stepped once before
    // Initialize ties the player to the car, and a further step runs before the pause screen is
    // looked up.
    void Bind() {
        car = world.SpawnSedan();
        player = world.SpawnPlayer();
        ASSERT_TRUE(car && player);
        world.Step();
        ASSERT_TRUE(player->Initialize(car));
        world.Step();
        pause = player->GetComponentInChildren<PauseMenu>(true);
        ASSERT_TRUE(pause) << "the player template carries the pause screen";
    }
    PlayerTestWorld world;
    UISystem* ui = nullptr;
    CarController* car = nullptr;
    PlayerController* player = nullptr;
    PauseMenu* pause = nullptr;
};

TEST_F(PauseAndSettings, EscPausesAndResumesAndFocusLossPauses) {
    Bind();
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_TRUE(pause->isPaused());
    EXPECT_TRUE(world.engine.paused());
    EXPECT_TRUE(pause->Panel->activeInHierarchy());
    // Taken after the pause has taken hold, so the exact comparison of doubles below is valid: a
    // paused clock adds nothing, not even a rounding error, over ten steps.
    double t = world.engine.time().time;
    world.Step(10);
    EXPECT_EQ(world.engine.time().time, t) << "game time stands still";
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_FALSE(world.engine.paused());
    EXPECT_FALSE(pause->Panel->activeInHierarchy());

    // No step follows the focus change, so the pause has to happen inside the call and not on the
    // next frame.
    Application::SetFocused(false);
    EXPECT_TRUE(world.engine.paused()) << "losing the window pauses";
    Application::SetFocused(true);
    EXPECT_TRUE(world.engine.paused()) << "coming back leaves the pause screen up";
    // Regaining focus did not resume the game, so the test does it explicitly; Resume also has to
    // act at once, as no step runs before the check.
    pause->Resume();
    EXPECT_FALSE(world.engine.paused());
}

TEST_F(PauseAndSettings, PauseButtonsAreReachableByKeysAndEscClosesSettingsFirst) {
    Bind();
    world.Tap(KeyCode::Escape);
    world.Step();
    ASSERT_TRUE(pause->isPaused());
    EXPECT_EQ(ui->selected(), pause->FirstSelected.get()) << "Resume has the focus";
    // Two moves down from the first entry reach Settings, so one other control lies between them.
    // Adding or reordering menu entries changes the number of taps needed.
    world.Tap(KeyCode::DownArrow);
    world.Tap(KeyCode::DownArrow);
    world.Step();
    ASSERT_TRUE(ui->selected());
    EXPECT_EQ(ui->selected()->gameObject()->name, "Settings");
    world.Tap(KeyCode::Return);
    world.Step();
    SettingsScreen* settings = pause->Settings.get();
    ASSERT_TRUE(settings && settings->isOpen());
    // The same key now has two candidates, the open settings page and the pause under it. One tap
    // may close only the upper one.
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_FALSE(settings->isOpen());
    EXPECT_TRUE(pause->isPaused()) << "Esc closed the settings, not the pause";
}

// One layer at a time. The settings page stands in for the pause menu (nothing of the menu shows or takes a
// click through it) and the menu comes back, focused, when it closes; a level's panel above the menu ("You
// fell in!" with its Restart) keeps Esc from opening the menu under it, where a click for Quit would land on
// the panel's Restart.
TEST_F(PauseAndSettings, OneModalLayerAtATimeTakesTheInput) {
    Bind();
    world.Tap(KeyCode::Escape);
    world.Step();
    ASSERT_TRUE(pause->isPaused());
    // Sends the menu's message directly instead of walking the focus to the button, which the
    // previous test covers.
    pause->OnUIMessage("Settings", "");
    world.Step();
    SettingsScreen* settings = pause->Settings.get();
    ASSERT_TRUE(settings && settings->isOpen());
    EXPECT_FALSE(pause->Panel->activeInHierarchy()) << "the settings page replaces the menu";
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_FALSE(settings->isOpen());
    EXPECT_TRUE(pause->isPaused());
    EXPECT_TRUE(pause->Panel->activeInHierarchy()) << "back to the menu";
    // Focus returns to the menu's first entry, not to the Settings entry that led to the page.
    EXPECT_EQ(ui->selected(), pause->FirstSelected.get());
    // The second half needs an unpaused game; otherwise Esc would be closing the menu instead of
    // trying to open it.
    pause->Resume();
    world.Step();

    // A panel with a button on a canvas above the menu's.
    GameObject* panel = world.scene().CreateGameObject("Death panel");
    panel->AddComponent<RectTransform>();
    panel->AddComponent<Canvas>()->sortingOrder = 100;
    GameObject* restart = world.scene().CreateGameObject("Restart", panel->transform());
    restart->AddComponent<RectTransform>();
    restart->AddComponent<Image>();
    restart->AddComponent<Button>();
    world.Step();
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_FALSE(pause->isPaused()) << "Esc under a panel leaves the menu shut";
    EXPECT_FALSE(pause->Panel->activeInHierarchy());
    Application::SetFocused(false);
    EXPECT_FALSE(pause->isPaused()) << "nor does losing the focus open it under the panel";
    // Focus is given back before the panel goes, so the last Esc is tested with a focused window.
    Application::SetFocused(true);
    panel->SetActive(false);
    world.Step();
    world.Tap(KeyCode::Escape);
    world.Step();
    EXPECT_TRUE(pause->isPaused()) << "with the panel gone, Esc pauses again";
    pause->Resume();
}

TEST_F(PauseAndSettings, SettingsApplyAndKeepTheirValues) {
    Bind();
    SettingsScreen* s = pause->Settings.get();
    ASSERT_TRUE(s);
    // Opened directly, without pausing first: the values are tested here, not the way to the page.
    s->Open();
    world.Step();
    s->MasterVolume->SetValue(40);
    s->EffectsVolume->SetValue(30);
    s->EffectsVolume->SetValue(250); // out of range: clamped
    s->Units->Press();
    ASSERT_TRUE(s->Ghost) << "the template has the ghost switch";
    EXPECT_EQ(s->GhostText->text, "On") << "the ghost is shown unless switched off";
    s->Ghost->Press();
    s->Fullscreen->Press();
    // The modulo wraps from the last level to the first, so the index stays valid; with three
    // levels and level 2 active it gives 0. With more than one level it differs from the current
    // one, so the check below sees a real change.
    int otherLevel = (QualitySettings::GetQualityLevel() + 1) % QualitySettings::levelCount();
    s->Quality->SetValue(otherLevel);
    s->Resolution->SetValue(0);
    KeyValueStore& kv = KeyValueStore::Shared();
    // The fallback of -1 is no value that these settings store, so a key that was never written
    // fails the comparison. The engine volume was not touched and uses 100 as its fallback, so an
    // absent key and a stored 100 both pass.
    EXPECT_EQ(kv.GetInt(SettingsScreen::kMasterVolumeKey, -1), 40);
    EXPECT_EQ(kv.GetInt(SettingsScreen::kEffectsVolumeKey, -1), 100);
    EXPECT_EQ(kv.GetInt(SettingsScreen::kEngineVolumeKey, 100), 100);
    EXPECT_EQ(kv.GetInt("MeasurementSystem", -1), 1);
    EXPECT_EQ(s->UnitsText->text, "mph");
    EXPECT_EQ(kv.GetInt("GhostEnabled", -1), 0);
    EXPECT_EQ(s->GhostText->text, "Off");
    EXPECT_EQ(kv.GetInt("Fullscreen", -1), 1);
    EXPECT_EQ(kv.GetInt("Quality", -1), otherLevel);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), otherLevel);
    EXPECT_EQ(kv.GetInt("ScreenWidth", -1), SettingsScreen::ResolutionOptions(1280, 720)[0].first);
    EXPECT_EQ(s->MasterVolumeText->text, "40");
    // Arrow keys change a focused slider instead of moving on.
    s->MasterVolume->Select();
    // One arrow press moves the slider by 5, from the 40 set above to 45, and the new value is
    // stored without a step in between.
    world.Tap(KeyCode::RightArrow);
    EXPECT_EQ(kv.GetInt(SettingsScreen::kMasterVolumeKey, -1), 45);
    EXPECT_EQ(ui->selected(), s->MasterVolume.get());
    // Display mode and quality level are process-wide, so they are put back for the tests that run
    // after this one.
    Application::SetDisplayMode({});
    QualitySettings::SetQualityLevel(QualitySettings::kDefaultLevel);
}

// The Controls page names pad controls as they are printed on the pad (the README's names), never by number.
TEST_F(PauseAndSettings, TheControlsPageNamesPadControlsByTheirFace) {
    Bind();
    auto* panel = player->GetComponentInChildren<KeyRemapPanel>(true);
    ASSERT_TRUE(panel);
    pause->Settings->OnUIMessage("Controls", "");
    world.Step();
    const std::map<std::string, std::string> expected = {{"Acceleration", "right trigger"},
                                                         {"BrakeReverse", "left trigger"},
                                                         {"HandBrake", "A"},
                                                         {"Boost", "X"},
                                                         {"ChangeView", "B"},
                                                         {"NextGear", "RB"},
                                                         {"PrevGear", "LB"},
                                                         {"ResetCar", "Back"},
                                                         {"RestoreCar", "Start"},
                                                         {"SwitchLights", "L stick"},
                                                         {"SwitchLeftTurnLights", "Cross left"},
                                                         {"SwitchRightTurnLights", "Cross right"},
                                                         {"SwitchAlarm", "Cross down"},
                                                         {"ConnectTrailer", "Cross up"}};
    // Each slot is checked for raw joystick names, while the exact label is compared only for
    // slots listed in the map. The second argument of Shown selects the pad binding; false selects
    // the key.
    for (size_t i = 0; i < KeyRemapPanel::Slots().size(); ++i) {
        const auto& slot = KeyRemapPanel::Slots()[i];
        std::string shown = panel->Shown(i, true);
        EXPECT_EQ(shown.find("Joystick"), std::string::npos) << slot.name << ": " << shown;
        if (auto it = expected.find(slot.name); it != expected.end())
            EXPECT_EQ(shown, it->second) << slot.name;
    }
    // These two are addressed by position, so reordering the slots means changing the indices
    // here.
    EXPECT_EQ(panel->Shown(2, true), "left stick left");
    EXPECT_EQ(panel->Shown(3, true), "left stick right");
}

TEST_F(PauseAndSettings, RemappedKeySurvivesARestartAndResetRestoresTheDefault) {
    Bind();
    auto* panel = player->GetComponentInChildren<KeyRemapPanel>(true);
    ASSERT_TRUE(panel);
    pause->Settings->OnUIMessage("Controls", "");
    world.Step();
    // The index is hard-coded, and the assertion next to it stops the test if the slot order
    // changes, before a wrong control gets remapped.
    size_t handBrake = 4;
    ASSERT_EQ(KeyRemapPanel::Slots()[handBrake].name, "HandBrake");
    panel->StartListening(handBrake, false);
    world.Step();
    EXPECT_EQ(panel->Shown(handBrake, false), "Press a key…");
    // The tap is taken as the new binding and ends listening at once, without a step.
    world.Tap(KeyCode::J);
    EXPECT_FALSE(panel->listening());
    EXPECT_EQ(panel->Shown(handBrake, false), "J");
    // Held down, unlike the tap, so that the button still reads as pressed after the step.
    world.Press(KeyCode::J);
    world.Step();
    EXPECT_TRUE(Input::GetButton("HandBrake"));
    world.Release(KeyCode::J);

    // A restart: a fresh input system from the bindings file, then the saved choices.
    {
        InputOptions options;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        InputSystem fresh(options);
        UserBindings::ApplySaved(fresh);
        // Both flags gather over all bindings and keys of that name, so the old key is noticed
        // wherever it remains in the list.
        bool j = false, space = false;
        for (const ButtonBinding& b : fresh.bindings().buttons)
            if (b.name == "HandBrake")
                for (KeyCode k : b.keys) {
                    j = j || k == KeyCode::J;
                    space = space || k == KeyCode::Space;
                }
        EXPECT_TRUE(j);
        EXPECT_FALSE(space) << "the chosen key replaces the file's";
    }
    panel->ResetToDefaults();
    EXPECT_EQ(panel->Shown(handBrake, false), "Space");
}

TEST_F(PauseAndSettings, CorruptSavedBindingsAreReportedAndTheRestKept) {
    std::string path = UserBindings::Path();
    {
        // The inner block closes the stream, which flushes the text to disk before it is read
        // back. The content mixes an unknown key name, a keyboard name in a pad field and an
        // unknown axis with valid entries for Boost and Steer.
        std::ofstream out(path);
        out << R"({"buttons": {"HandBrake": {"key": "NoSuchKey"}, "Boost": {"key": "K"}, "NextGear": {"pad": "J"}},
                   "axes": {"Steer": {"negative": "J", "positive": "L"}, "Nothing": {"positive": "P"}}})";
    }
    LogCapture log;
    InputOptions options;
    options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
    InputSystem input(options);
    BindingOverrides saved = UserBindings::ApplySaved(input);
    EXPECT_TRUE(log.Contains("/buttons/HandBrake/key", LogLevel::Error));
    EXPECT_TRUE(log.Contains("/buttons/NextGear/pad", LogLevel::Error));
    EXPECT_TRUE(log.Contains("no key axis \"Nothing\"", LogLevel::Error));
    // Returns a copy of the keys of the first binding with that name, or an empty list if there is
    // none.
    auto keysOf = [&](const std::string& name) {
        for (const ButtonBinding& b : input.bindings().buttons)
            if (b.name == name) return b.keys;
        return std::vector<KeyCode>{};
    };
    std::vector<KeyCode> handBrake = keysOf("HandBrake");
    EXPECT_NE(std::find(handBrake.begin(), handBrake.end(), KeyCode::Space), handBrake.end())
        << "the broken entry keeps its default";
    EXPECT_EQ(keysOf("Boost").front(), KeyCode::K) << "the good entries still apply";
    // Steer is filtered by source as well as by name, because the saved negative and positive keys
    // apply to the keyboard axis.
    for (const AxisBinding& a : input.bindings().axes)
        if (a.name == "Steer" && a.source == AxisSource::Keys) {
            EXPECT_EQ(a.negative, KeyCode::J);
            EXPECT_EQ(a.positive, KeyCode::L);
        }

    // A file that is not JSON at all: reported, moved aside, and every binding is the file's.
    {
        std::ofstream out(path);
        out << "{ not json";
    }
    // Drops the errors of the first load, so the path found below must come from the second one.
    log.Clear();
    InputSystem again(options);
    UserBindings::ApplySaved(again);
    EXPECT_TRUE(log.Contains(path, LogLevel::Error));
    EXPECT_EQ(again.bindings(), again.fileBindings());
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace crumple::test
