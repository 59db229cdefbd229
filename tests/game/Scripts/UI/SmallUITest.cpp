// The small UI pieces: the quality and frame-cap switches, the FPS counter's period under time scales,
// the fading hint, and the menu's Esc toggle and game-pad choices.
#include "../GamePlay/PlayerControl/PlayerTestWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/UI/DisappearingText.h"
#include "game/Scripts/UI/FPSCounter.h"
#include "game/Scripts/UI/Menu.h"
#include "game/Scripts/UI/QualitySwitch.h"
#include "game/Scripts/UI/TargetFrameSwitch.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Checks several small screen widgets, each in a world of its own. Make builds a bare object that
// carries a Text next to the widget under test, so a test can point the widget at that label or
// read what it writes there. Stored preferences are set before the widget is created, and a Step
// then lets it start. Quality level, frame cap and pad numbers are static and outlive the world,
// so the tests that change them reset them at the end.
template <typename T> T* Make(PlayerTestWorld& world, const char* name) {
    GameObject* o = world.scene().CreateGameObject(name);
    o->AddComponent<Text>();
    return o->AddComponent<T>();
}

// Starts from the last level, so a single tap has to wrap to 0. The label and the stored value
// must follow.
TEST(SmallUI, QualitySwitchWrapsAndKeepsTheChoice) {
    PlayerTestWorld world;
    KeyValueStore::Shared().SetInt(QualitySwitch::kQualityKey, QualitySettings::levelCount() - 1);
    auto* sw = Make<QualitySwitch>(world, "Quality");
    sw->CurrentFpsText = sw->GetComponent<Text>();
    world.Step();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::levelCount() - 1) << "the stored level applies";
    EXPECT_EQ(sw->CurrentFpsText->text, "Quality: " + QualitySettings::names().back());
    sw->Tap();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(KeyValueStore::Shared().GetInt(QualitySwitch::kQualityKey, -1), 0);
    EXPECT_EQ(sw->CurrentFpsText->text, "Quality: " + QualitySettings::names().front());
    QualitySettings::SetQualityLevel(QualitySettings::kDefaultLevel);
}

// True makes the world a phone. The two taps show that the switch goes from 30 to 60 and back
// again.
TEST(SmallUI, FrameCapStartsAt30OnAPhoneAndTogglesWith60) {
    PlayerTestWorld world(true);
    auto* sw = Make<TargetFrameSwitch>(world, "Cap");
    sw->CurrentFpsText = sw->GetComponent<Text>();
    world.Step();
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(sw->CurrentFpsText->text, "Max FPS: 30");
    sw->Tap();
    EXPECT_EQ(Application::targetFrameRate(), 60);
    sw->Tap();
    EXPECT_EQ(Application::targetFrameRate(), 30);
    Application::SetTargetFrameRate(-1);
}

// The count must follow real time, not game time. At time scale 0.5 and 60 frames a second, a
// frame adds 1/120 s of game time, and dividing by that would show 120.
TEST(SmallUI, FpsCounterShowsRealFramesPerSecondAtAnyTimeScale) {
    struct Case {
        float timeScale;
        int frameRate;
        const char* shown;
    } cases[] = {{1.0f, 60, "60"}, {0.5f, 60, "60"}, {2.0f, 60, "60"}, {1.0f, 30, "30"}};
    for (const Case& c : cases) {
        PlayerTestWorld world;
        world.engine.time().timeScale = c.timeScale;
        auto* counter = Make<FPSCounter>(world, "Fps");
        Text* text = counter->GetComponent<Text>();
        // Emptied so that the loop can tell when the counter first writes. The limit of 200 frames
        // ends the loop if it never does.
        text->text = "";
        int frames = 0;
        while (text->text.empty() && frames < 200) {
            world.engine.Step(1.0f / c.frameRate);
            ++frames;
        }
        EXPECT_EQ(text->text, c.shown) << "time scale " << c.timeScale << " at " << c.frameRate;
        // About 0.3 s of real time per refresh at time scale 1.
        if (c.timeScale == 1.0f && c.frameRate == 60) {
            // Nineteen frames at 60 a second are about 0.32 s, the first frame count to lie
            // clearly past the 0.3 s period.
            EXPECT_NEAR(frames, 19, 1);
        }
    }
}

TEST(SmallUI, HintFadesOnceWhenLeftAndThenIsGone) {
    PlayerTestWorld world;
    GameObject* volume = world.scene().CreateGameObject("HintVolume");
    auto* trigger = volume->AddComponent<BoxCollider>();
    auto* hint = volume->AddComponent<DisappearingText>();
    hint->Action = DisappearAction::LeaveVolume;
    GameObject* label = world.scene().CreateGameObject("Hint", volume->transform());
    hint->Text = label->AddComponent<Text>();
    // A Ref turns false once its object is destroyed, so it can still be asked after the label is
    // gone.
    Ref<GameObject> labelRef(label);
    world.Step();
    // The trigger handlers are called directly, so no moving body has to pass through the volume.
    hint->OnTriggerEnter(*trigger);
    EXPECT_FALSE(hint->fading()) << "entering does nothing for a leave hint";
    hint->OnTriggerExit(*trigger);
    EXPECT_TRUE(hint->fading());
    world.StepSeconds(1.5f);
    // Half of the 3 s fade has passed, so half of the opacity is left.
    EXPECT_NEAR(hint->Text->color.a, 0.5f, 0.02f);
    hint->OnTriggerExit(*trigger); // a second exit during the fade starts nothing
    // This makes 3.1 s since the first exit. Had the second exit restarted the fade, only 1.6 s
    // would have run and the label would still exist.
    world.StepSeconds(1.6f);
    EXPECT_FALSE(labelRef) << "the hint's object is gone after its 3 s";
}

TEST(SmallUI, MenuToggleOnEscAndGamepadChoicesNeverCollide) {
    PlayerTestWorld world;
    world.engine.AddSystem(std::make_unique<UISystem>());
    GameObject* panel = world.scene().CreateGameObject("Main");
    GameObject* m = world.scene().CreateGameObject("Menu");
    // The object is inactive while the menu is added, so the fields can be filled in before the
    // menu wakes. Activating it below then hides the panel straight away.
    m->SetActive(false);
    auto* menu = m->AddComponent<Menu>();
    menu->CanHideMainMenu = true;
    menu->MainParent = panel;
    auto* p1 = world.scene().CreateGameObject("P1")->AddComponent<Dropdown>();
    auto* p2 = world.scene().CreateGameObject("P2")->AddComponent<Dropdown>();
    for (Dropdown* d : {p1, p2})
        d->options = {"None", "Pad A", "Pad B"};
    menu->GamepadPlayer1 = p1;
    menu->GamepadPlayer2 = p2;
    m->SetActive(true);
    EXPECT_FALSE(panel->activeSelf()) << "a hideable menu starts hidden";
    world.Tap(KeyCode::Escape);
    EXPECT_TRUE(panel->activeSelf());
    world.Step();
    world.Tap(KeyCode::Escape);
    EXPECT_FALSE(panel->activeSelf());

    // Player 2 is put on Pad B without notifying the menu, so that only player 1's change to the
    // same pad can trigger the fallback.
    p2->SetValueWithoutNotify(2);
    menu->OnChangeGamepadP1(2);
    EXPECT_EQ(p2->value, 0) << "player 2 falls back to None";
    EXPECT_EQ(KeyValueStore::Shared().GetInt(Menu::kGamePadP1Key, -1), 2);
    EXPECT_EQ(CarControllerInput::GamepadP1no, 2);
    CarControllerInput::GamepadP1no = CarControllerInput::GamepadP2no = 0;
}

} // namespace
} // namespace crumple::test
