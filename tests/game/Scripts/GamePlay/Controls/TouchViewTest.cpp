// On a phone the camera turns with a finger that lands off the on-screen controls; the nearest-touch query
// the mobile controls use.
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"

namespace crumple::test {
namespace {

TouchTracker::Source Finger(int n) {
    return {InputDevices::kScriptTouchDevice, n};
}

struct PhoneRig {
    PhoneRig() : world(true) {
        // The on-screen controls cover the left 200 pixels.
        world.input->SetPointerOverUIHook([](Vector2 p) { return p.x < 200.0f; });
        car = world.SpawnSedan();
        input = world.scene().CreateGameObject("Input")->AddComponent<CarControllerInput>();
        EXPECT_TRUE(input->Initialize(car));
        world.Step();
    }
    InputDevices& devices() { return world.input->devices(); }
    PlayerTestWorld world;
    CarController* car = nullptr;
    CarControllerInput* input = nullptr;
};

TEST(TouchView, AFingerOnTheControlsIsRecordedButDoesNotTurnTheCamera) {
    PhoneRig rig;
    rig.devices().FingerDown(Finger(1), {100.0f, 100.0f});
    rig.world.Step();
    EXPECT_EQ(rig.input->RotateTouchId(), 0);
    EXPECT_FALSE(rig.input->ManualCameraRotation());
}

TEST(TouchView, AFingerOffTheControlsTurnsTheCameraAndHandsOverWhenLifted) {
    PhoneRig rig;
    rig.devices().FingerDown(Finger(1), {100.0f, 100.0f}); // on a control: id 0
    rig.world.Step();
    rig.devices().FingerDown(Finger(2), {600.0f, 300.0f}); // off the controls: id 1
    rig.world.Step();
    EXPECT_EQ(rig.input->RotateTouchId(), 1);
    EXPECT_TRUE(rig.input->ManualCameraRotation());
    rig.devices().FingerMove(Finger(2), {612.0f, 295.0f});
    rig.world.Step();
    EXPECT_NEAR(rig.input->ViewDelta().x, 12.0f, 1e-4f);
    EXPECT_NEAR(rig.input->ViewDelta().y, -5.0f, 1e-4f);

    // The turning finger lifts: only the finger on the control is left, so nobody turns.
    rig.devices().FingerUp(Finger(2), false);
    rig.world.Step(2);
    EXPECT_FALSE(rig.input->ManualCameraRotation());
    EXPECT_EQ(rig.input->RotateTouchId(), -1);
}

TEST(TouchView, WhenTheTurningFingerLiftsAnotherFingerOffTheControlsTakesOverByItsId) {
    PhoneRig rig;
    rig.devices().FingerDown(Finger(1), {600.0f, 300.0f}); // id 0, turns
    rig.world.Step();
    rig.devices().FingerDown(Finger(2), {700.0f, 200.0f}); // id 1, while turning: no change
    rig.world.Step();
    EXPECT_EQ(rig.input->RotateTouchId(), 0);
    rig.devices().FingerUp(Finger(1), false);
    rig.world.Step(2);
    EXPECT_TRUE(rig.input->ManualCameraRotation());
    EXPECT_EQ(rig.input->RotateTouchId(), 1);
    // The remaining finger (id 1, now first in the list) turns the camera, not a stale delta.
    rig.devices().FingerMove(Finger(2), {690.0f, 204.0f});
    rig.world.Step();
    EXPECT_NEAR(rig.input->ViewDelta().x, -10.0f, 1e-4f);
    rig.world.Step();
    EXPECT_NEAR(rig.input->ViewDelta().x, 0.0f, 1e-4f);
}

TEST(InputHelper, NearestTouchOnAPhoneAndTheMouseElsewhere) {
    {
        PlayerTestWorld phone(true);
        phone.Step();
        EXPECT_EQ(InputHelper::GetNearestTouchPosition({10.0f, 10.0f}), Vector2(0.0f, 0.0f))
            << "nothing touching";
        phone.input->devices().FingerDown(Finger(1), {100.0f, 100.0f});
        phone.input->devices().FingerDown(Finger(2), {300.0f, 100.0f});
        phone.Step();
        EXPECT_EQ(InputHelper::GetNearestTouchPosition({280.0f, 90.0f}), Vector2(300.0f, 100.0f));
        EXPECT_EQ(InputHelper::GetNearestTouchPosition({200.0f, 100.0f}), Vector2(100.0f, 100.0f))
            << "the first wins a tie";
    }
    PlayerTestWorld computer;
    computer.input->devices().MoveMouse({640.0f, 360.0f}, {0.0f, 0.0f});
    computer.Step();
    EXPECT_EQ(InputHelper::GetNearestTouchPosition({0.0f, 0.0f}), Vector2(640.0f, 360.0f));
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(InputHelper::GetGamepadNames(names), 0);
    EXPECT_TRUE(names.empty());
}

} // namespace
} // namespace crumple::test
