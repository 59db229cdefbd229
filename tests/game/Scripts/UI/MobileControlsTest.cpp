// The mobile controls through the real touch path (fingers hit-tested by the UI on the authored mobile
// player template) and their rules as tables: tilt dead zone and assist, wheel turning and return, the
// thumb-stick's response, scheme cycling and held buttons across a switch, and the drawer.
#include "../GamePlay/PlayerControl/PlayerTestWorld.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/UI/Mobile/MobileButtonsPanel.h"
#include "game/Scripts/UI/Mobile/MobileControls/AccelerometerControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/ButtonControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/SteerWheelControls.h"
#include "game/Scripts/UI/Mobile/MobileStickUI.h"
#include "game/Scripts/UI/Mobile/MobileUI.h"
#include "game/Scripts/UI/PauseMenu.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Drives a phone player's touch controls with scripted fingers and accelerations and checks what
// reaches the car's input. Tests that need a player call Spawn first, which stores the scheme and
// drawer state, builds car and player, and fills in the shared pointers. They then put fingers on
// the pivots of real widgets through Down, Move and Up, and call Step so that the UI and the
// controls react. One step is 0.02 s, which is how speeds per second turn into step counts here.
// The two table tests need no player and call a bare control object directly.
class MobileControls : public ::testing::Test {
protected:
    MobileControls() : world(true) {
        // The engine takes ownership of the UI system, so ui is only a borrowed pointer that lives
        // as long as world.
        ui = world.engine.AddSystem(std::make_unique<UISystem>());
        ui->SetScreenSize({1920, 1080});
    }
    // The phone player bound to a sedan, with a scheme stored beforehand.
    void Spawn(int scheme, bool drawerOpen = false) {
        // Both preferences are written before the player is spawned, because the controls pick
        // their starting scheme and drawer position from them.
        KeyValueStore::Shared().SetInt(MobileUI::kSchemeKey, scheme);
        KeyValueStore::Shared().SetInt(MobileButtonsPanel::kOpenKey, drawerOpen ? 1 : 0);
        car = world.SpawnSedan();
        player = world.SpawnPlayer("templates/PlayerController_ForMobile.json");
        // Google Test's ASSERT macros return from the function they stand in, which is why this
        // helper returns void.
        ASSERT_TRUE(car && player);
        world.Step();
        ASSERT_TRUE(player->Initialize(car));
        world.Step();
        input = PlayerTestWorld::InputOf(player);
        mobile = player->GetComponentInChildren<MobileUI>(true);
        ASSERT_TRUE(mobile);
    }
    // Gives the widget's pivot in screen coordinates, the same space the finger positions use, so
    // a finger put there lands on that widget.
    static Vector2 At(Component* c) { return c->GetComponent<RectTransform>()->screenPivot(); }
    // The finger number tells simultaneous touches apart, so a test can hold the pedal with 0 and
    // steer with 1.
    static TouchTracker::Source Finger(int n) { return {InputDevices::kScriptTouchDevice, n}; }
    void Down(int f, Vector2 p) { world.input->devices().FingerDown(Finger(f), p); }
    void Move(int f, Vector2 p) { world.input->devices().FingerMove(Finger(f), p); }
    void Up(int f) { world.input->devices().FingerUp(Finger(f), false); }

    // The pointers below refer to objects inside this world. They stay null until Spawn has run.
    PlayerTestWorld world;
    UISystem* ui = nullptr;
    CarController* car = nullptr;
    PlayerController* player = nullptr;
    CarControllerInput* input = nullptr;
    MobileUI* mobile = nullptr;
};

// Tilt and assist are both in degrees and the result is a share of 90 degrees, limited to 1. Tilt
// 45 gives 80 / 90 = 0.8889, and an assist of 30 alone gives 30 / 90 = 0.3333. Tilt 90 with assist
// 30 goes past the limit and reads 1.
TEST_F(MobileControls, TiltTargetHasADeadZoneAndCounterSteersADrift) {
    AccelerometerControls tilt; // defaults: 5 degree dead zone, full lock 45 degrees beyond it
    struct Case {
        float tilt, assist, target;
    } cases[] = {
        {4.5f, 0, 0},                               // 0.05 g: inside the dead zone
        {45.0f, 0, 0.8889f},                        // 0.5 g: (45 - 5) / 45 * 90 = 80 degrees
        {-45.0f, 0, -0.8889f}, {0, 30.0f, 0.3333f}, // level phone, car drifting 30 degrees
        {90.0f, 30.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tilt.TargetFor(c.tilt, c.assist), c.target, 1e-3f) << c.tilt << " " << c.assist;
}

// Scheme 2 is the tilt. A sideways pull of 0.5 g counts as 45 degrees, so the axis must reach the
// 0.8889 of the table above. At 500 per second a 0.02 s step could move it by 10, far more than
// the whole range, so it arrives without lag.
TEST_F(MobileControls, TiltFollowsItsTargetWithinAFrameAndLetsGoWhenSwitchedAway) {
    Spawn(2);
    auto* tilt = player->GetComponentInChildren<AccelerometerControls>();
    ASSERT_TRUE(tilt);
    world.input->devices().SetScriptedAcceleration({0.5f, 0.0f, -1.0f});
    world.Step(2);
    EXPECT_NEAR(tilt->HorizontalAxis(), 0.8889f, 1e-3f) << "500/s times a frame is clamped to 1";
    EXPECT_GT(input->Horizontal(), 0.1f);
    mobile->OnSelectNextControl(); // tilt -> buttons
    // Thirty steps are 0.6 s, time for the steering to run back to zero under the new scheme.
    world.Step(30);
    EXPECT_NEAR(input->Horizontal(), 0.0f, 1e-4f) << "no steering left over from the tilt";
}

TEST_F(MobileControls, WheelTurnsWithTheFingerAndReturnsWhenReleased) {
    Spawn(1);
    auto* scheme = player->GetComponentInChildren<SteerWheelControls>();
    ASSERT_TRUE(scheme && scheme->SteerWheel);
    SteerWheelUI* wheel = scheme->SteerWheel.get();
    // The centre is read once, before the wheel turns. The finger positions below lie on a circle
    // of radius 150 around it.
    Vector2 c = At(wheel);
    // A quarter turn counter-clockwise, in small steps, from the right edge to the top.
    Down(0, c + Vector2(150, 0));
    world.Step();
    // Nine moves of 10 degrees add up to 90, with 0.0174533 turning degrees into radians. The step
    // after each move lets the wheel take up that small turn before the next one.
    for (int i = 1; i <= 9; ++i) {
        float a = i * 10.0f * 0.0174533f;
        Move(0, c + Vector2(std::cos(a), std::sin(a)) * 150.0f);
        world.Step();
    }
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 90.0f, 0.5f);
    // A quarter turn giving half steering means that full lock lies at about 180 degrees.
    EXPECT_NEAR(wheel->HorizontalControl(), -0.5f, 0.01f) << "counter-clockwise steers left";
    // Let go: back to straight at 360 degrees a second (car at rest, so no drift assist): 0.25 s.
    Up(0);
    // Twelve steps are 0.24 s and take off 86.4 of the 90 degrees, so a little is left. The
    // thirteenth would take off 7.2 more, and the wheel must stop at exactly 0 instead of swinging
    // past it.
    world.Step(12);
    EXPECT_GT(wheel->CurrentSteerAngle(), 0.0f);
    world.Step();
    EXPECT_EQ(wheel->CurrentSteerAngle(), 0.0f);
    // Turning on past full lock stops there.
    Down(0, c + Vector2(150, 0));
    world.Step();
    // The finger travels 300 degrees, well past full lock, so the angle has to be held at its
    // maximum while the finger keeps going.
    for (int i = 1; i <= 30; ++i) {
        float a = i * 10.0f * 0.0174533f;
        Move(0, c + Vector2(std::cos(a), std::sin(a)) * 150.0f);
        world.Step();
    }
    EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle(), wheel->MaxSteerWheelAngle);
    EXPECT_FLOAT_EQ(wheel->HorizontalControl(), -1.0f);
    Up(0);
}

// Finger 0 goes down once and is never lifted. The brake must therefore let go because the finger
// left it, and the boost must engage although no new touch began there.
TEST_F(MobileControls, FingerSlidingFromHandBrakeToBoostSwapsThemWithoutLifting) {
    Spawn(0);
    auto* scheme = player->GetComponentInChildren<ButtonControls>();
    ASSERT_TRUE(scheme);
    Down(0, At(scheme->HandBrakeBtn.get()));
    world.Step();
    EXPECT_TRUE(input->HandBrake());
    Move(0, At(scheme->BoostBtn.get()));
    world.Step();
    EXPECT_FALSE(input->HandBrake());
    EXPECT_TRUE(input->Boost());
}

// Neither finger is lifted in this test, so the pedal and the steering can only be released by the
// switch itself. Without that, the hidden buttons would keep driving the car.
TEST_F(MobileControls, HeldButtonsReleaseWhenTheSchemeSwitches) {
    Spawn(0);
    auto* buttons = player->GetComponentInChildren<ButtonControls>();
    ASSERT_TRUE(buttons);
    Down(0, At(buttons->AccelerationBtn.get()));
    Down(1, At(buttons->LeftSteerBtn.get()));
    world.Step(3);
    EXPECT_EQ(input->Acceleration(), 1.0f);
    EXPECT_LT(input->Horizontal(), 0.0f);
    mobile->OnSelectNextControl();
    world.Step(20);
    EXPECT_EQ(input->Acceleration(), 0.0f) << "the hidden pedal let go";
    EXPECT_NEAR(input->Horizontal(), 0.0f, 1e-4f);
    EXPECT_FALSE(buttons->AccelerationBtn->Pressed());
}

// Index 2 is the last scheme, so the next one is 0, and the new index is stored at once. The
// fallback of -1 in GetInt tells a stored 0 from a missing value.
TEST_F(MobileControls, CyclingWrapsAndIsKeptAndABadStoredIndexShowsNone) {
    Spawn(2);
    EXPECT_EQ(mobile->CurrentControlText->text, "Tilt");
    mobile->OnSelectNextControl();
    EXPECT_EQ(mobile->SelectedIndex(), 0);
    EXPECT_EQ(KeyValueStore::Shared().GetInt(MobileUI::kSchemeKey, -1), 0);
    EXPECT_EQ(mobile->CurrentControlText->text, "Buttons");
    // This marker text shows whether SelectControl writes the label for an index that has no
    // scheme: it must leave it alone.
    mobile->CurrentControlText->text = "unchanged";
    mobile->SelectControl(7);
    for (auto& s : mobile->AllControls)
        EXPECT_FALSE(s->gameObject()->activeSelf());
    EXPECT_EQ(mobile->CurrentControlText->text, "unchanged");
}

TEST_F(MobileControls, DrawerStoredOpenStartsOpenAndSlidesClosedAtItsSpeed) {
    Spawn(0, true);
    auto* drawer = player->GetComponentInChildren<MobileButtonsPanel>();
    ASSERT_TRUE(drawer);
    auto* rt = drawer->GetComponent<RectTransform>();
    EXPECT_EQ(rt->anchoredPosition.y, drawer->OpenY) << "no slide at the start";
    EXPECT_FALSE(drawer->OpenButton->gameObject()->activeSelf());
    drawer->Close();
    // The closed state is stored as soon as Close is called, before the panel has moved.
    EXPECT_EQ(KeyValueStore::Shared().GetInt(MobileButtonsPanel::kOpenKey, -1), 0);
    // Closing raises y, so after five steps the panel stands 100 units above OpenY. The full
    // second that follows completes the slide, and the panel must rest exactly on CloseY.
    world.Step(5); // 0.1 s at 1000 units/s
    EXPECT_NEAR(rt->anchoredPosition.y, drawer->OpenY + 100.0f, 1e-3f);
    world.StepSeconds(1.0f);
    EXPECT_EQ(rt->anchoredPosition.y, drawer->CloseY);
    EXPECT_TRUE(drawer->OpenButton->gameObject()->activeSelf());
}

TEST_F(MobileControls, DrawerStoredClosedRestsAtItsClosedHeight) {
    Spawn(0, false);
    auto* drawer = player->GetComponentInChildren<MobileButtonsPanel>();
    ASSERT_TRUE(drawer);
    world.StepSeconds(0.5f);
    EXPECT_EQ(drawer->GetComponent<RectTransform>()->anchoredPosition.y, drawer->CloseY);
}

TEST_F(MobileControls, StickResponseHasADeadZoneAndARadius) {
    struct Case {
        Vector2 drag, value;
    } cases[] = {
        {{100, 0}, {0.3043f, 0}}, {{300, 0}, {0.7391f, 0}}, {{20, -20}, {0, 0}}, {{0, -100}, {0, -0.3043f}}};
    for (const Case& c : cases) {
        MobileStickUI stick;
        stick.MoveStick(c.drag);
        EXPECT_NEAR(stick.InputValue().x, c.value.x, 1e-3f) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(stick.InputValue().y, c.value.y, 1e-3f) << c.drag.x << "," << c.drag.y;
    }
}

TEST_F(MobileControls, PauseButtonPausesWithoutAKeyboard) {
    Spawn(0);
    RectTransform* button = nullptr;
    for (RectTransform* rt : mobile->GetComponentsInChildren<RectTransform>())
        if (rt->gameObject()->name == "Pause") button = rt;
    ASSERT_TRUE(button);
    // The step between Down and Up lets the UI see the press before the release, and both are
    // needed for a click.
    Down(0, At(button));
    world.Step();
    Up(0);
    world.Step(2);
    auto* pause = player->GetComponentInChildren<PauseMenu>(true);
    ASSERT_TRUE(pause);
    EXPECT_TRUE(pause->isPaused());
    EXPECT_TRUE(world.engine.paused());
    pause->Resume();
}

// The fixture's own world is the phone, so a second world built with false plays the desktop. The
// prefab is instantiated without a car or a step, so the controls must already be off once
// Instantiate returns. They are looked up with true because their object is inactive by then.
TEST_F(MobileControls, OffAPhoneTheTouchControlsSwitchThemselvesOff) {
    PlayerTestWorld desk(false);
    GameObject* prefab = desk.assets.LoadTemplate("templates/PlayerController_ForMobile.json");
    ASSERT_TRUE(prefab);
    auto* ui = Instantiate(*prefab)->GetComponentInChildren<MobileUI>(true);
    ASSERT_TRUE(ui);
    EXPECT_FALSE(ui->gameObject()->activeSelf());
}

} // namespace
} // namespace crumple::test
