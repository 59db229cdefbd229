/*
 * Feeds hand-built SDL events into the input system and checks how they come out of the Input
 * calls: scancodes as keys, pad controls as car axes and buttons, mouse and fingers as pixels with
 * a bottom-left origin. The fixture's helpers each fill and send one event, and the tests read the
 * result after rig.Step, so events sent before the same step count as one frame's input. A mobile
 * variant of the fixture covers the mouse as a finger and the emulated tilt.
 */
#include "InputTestRig.h"
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace crumple {
namespace {

using testing::InputTestRig;

// Events are built by hand and handed to the input system as the window's owner forwards them.
class SdlInputTest : public ::testing::Test {
protected:
    // The default argument gives plain tests a desktop setup; the mobile fixture passes true. The
    // 800 × 600 size is the base for flipping y and scaling fingers.
    explicit SdlInputTest(bool mobile = false)
        : rig(InputOptions{mobile, false, InputTestRig::kShippedBindings}) {
        rig.input->SetScreenSize(800, 600);
    }

    void Send(const SDL_Event& e) { rig.input->HandleSdlEvent(e); }
    void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        Send(e);
    }
    // Takes an int for easy calls, but the value must lie within −32768 to 32767 to survive the
    // cast to Sint16.
    void PadAxis(int pad, SDL_GameControllerAxis axis, int value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = axis;
        e.caxis.value = static_cast<Sint16>(value);
        Send(e);
    }
    void PadButton(int pad, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = button;
        Send(e);
    }
    void Unplug(int pad) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = pad;
        Send(e);
    }
    // Position counts from the window's top left, and the relative motion is set on its own, so a
    // test must keep the two in step itself. SDL_TOUCH_MOUSEID as which marks an event made from a
    // finger.
    void MouseMove(int x, int y, int dx, int dy, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        Send(e);
    }
    void MouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Send(e);
    }
    // Finger positions are fractions of the window, 0 to 1, and not pixels. SDL_MOUSE_TOUCHID as
    // the device marks a finger event made from the mouse.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Send(e);
    }

    InputTestRig rig;
};

TEST_F(SdlInputTest, KeysFollowScancodesAndIgnoreAutoRepeat) {
    Key(SDL_SCANCODE_LSHIFT, true);
    rig.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetButtonDown("NextGear"));
    // An auto-repeat is another key-down with no release between; it must not count as a new
    // press, though the key still reads as held.
    Key(SDL_SCANCODE_LSHIFT, true, true);
    rig.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetKey("Left Shift"));
    Key(SDL_SCANCODE_LSHIFT, false);
    rig.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
}

// The driving layout of a pad: left stick steers, right trigger accelerates, left trigger brakes,
// south button is the hand brake, shoulders change gear, the cross gives DpadX/DpadY.
TEST_F(SdlInputTest, PadControlsMapOntoTheCarAxesAndButtons) {
    // The negative end is one larger than the positive: −32768 / 32767 is about −1.00003, outside
    // the tolerance of 1e-6, so Steer has to be limited to −1.
    PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
    PadButton(3, SDL_CONTROLLER_BUTTON_A, true);
    PadButton(3, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    rig.Step();
    EXPECT_NEAR(Input::GetAxis("Steer"), -1.0f, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("Acceleration"), 1.0f, 1e-6f);
    // The trigger is about half pulled, 16384 / 32767 ≈ 0.500. A dead zone of 0.05 is cut off and
    // the rest stretched back to the full range: 0.450 / 0.95 ≈ 0.474, so a full pull still gives
    // 1.
    EXPECT_NEAR(Input::GetAxis("BrakeReverse"), (16384.0f / 32767.0f - 0.05f) / 0.95f, 1e-5f);
    EXPECT_TRUE(Input::GetButton("HandBrake"));
    EXPECT_TRUE(Input::GetButtonDown("NextGear"));
    EXPECT_FALSE(Input::GetButton("PrevGear"));
    EXPECT_EQ(Input::GetAxisRaw("DpadX"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("DpadY"), -1.0f);
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
    PadButton(3, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    PadButton(3, SDL_CONTROLLER_BUTTON_Y, true);
    rig.Step();
    EXPECT_TRUE(Input::GetButtonDown("PrevGear"));
    EXPECT_TRUE(Input::GetButtonDown("EnterExit"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton3));
}

TEST_F(SdlInputTest, UnpluggingAPadReleasesWhatItHeldButNotOtherPads) {
    PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    PadButton(1, SDL_CONTROLLER_BUTTON_A, true);
    PadButton(2, SDL_CONTROLLER_BUTTON_X, true);
    rig.Step();
    ASSERT_TRUE(Input::GetButton("HandBrake"));
    // No button-up or stick-centred event is sent for pad 1; the removal alone has to let go of
    // its hand brake and steering and report the button's release.
    Unplug(1);
    rig.Step();
    EXPECT_FALSE(Input::GetButton("HandBrake"));
    EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
    EXPECT_EQ(Input::GetAxis("Steer"), 0.0f);
    EXPECT_TRUE(Input::GetButton("Boost")); // pad 2 still holds X
}

TEST_F(SdlInputTest, TwoPadsHoldingOneButtonReleaseItWhenBothLetGo) {
    PadButton(1, SDL_CONTROLLER_BUTTON_A, true);
    PadButton(2, SDL_CONTROLLER_BUTTON_A, true);
    // Holding is tracked per pad: this release comes while pad 2 still holds A, so it must not end
    // the shared hand brake.
    PadButton(1, SDL_CONTROLLER_BUTTON_A, false);
    rig.Step();
    EXPECT_TRUE(Input::GetButton("HandBrake"));
    PadButton(2, SDL_CONTROLLER_BUTTON_A, false);
    rig.Step();
    EXPECT_FALSE(Input::GetButton("HandBrake"));
}

TEST_F(SdlInputTest, MousePositionIsFlippedToABottomLeftOrigin) {
    MouseMove(100, 150, 5, 8);
    rig.Step();
    // 600 − 150 = 450. The motion axes scale by 0.1 per pixel: 5 gives 0.5, and 8 downwards gives
    // −0.8.
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 450, 0));
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 0.5f, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -0.8f, 1e-6f); // moving down the window is negative
    MouseButton(SDL_BUTTON_RIGHT, true, 100, 150);
    rig.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, FingersBecomeTouchesInScreenPixels) {
    Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f);
    rig.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // 0.25 × 800 = 200 across, and 600 − 0.25 × 600 = 450 up from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));
    Finger(SDL_FINGERMOTION, 9001, 0.5f, 0.25f);
    rig.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(200, 0));
    Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
    rig.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    rig.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, WindowResizeChangesTheScreenMapping) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1000;
    e.window.data2 = 500;
    Send(e);
    // With the new height of 500 the flip gives 500 − 100 = 400; the old 600 would give 500.
    MouseMove(10, 100, 0, 0);
    rig.Step();
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 400, 0));
}

// At rest a sensor reports the push that holds it up, +g on the axis that points up. The game
// wants the pull of gravity in units of g, so each reading is divided by standard gravity and its
// sign turned: −0.5 g on x becomes +0.5.
TEST(SdlInputBackendTest, AccelerometerReadingsBecomeGInTheGameConvention) {
    const float upright[3] = {0.0f, SDL_STANDARD_GRAVITY, 0.0f};
    const float faceUp[3] = {0.0f, 0.0f, SDL_STANDARD_GRAVITY};
    const float rightSideDown[3] = {-0.5f * SDL_STANDARD_GRAVITY, 0.0f, 0.0f};
    EXPECT_EQ(SdlInputBackend::AccelerationFromSensor(upright), Vector3(0, -1, 0));
    EXPECT_EQ(SdlInputBackend::AccelerationFromSensor(faceUp), Vector3(0, 0, -1));
    EXPECT_EQ(SdlInputBackend::AccelerationFromSensor(rightSideDown), Vector3(0.5f, 0, 0));
}

class MobileSdlInputTest : public SdlInputTest {
protected:
    MobileSdlInputTest() : SdlInputTest(true) {}
};

TEST_F(MobileSdlInputTest, ThePrimaryMouseButtonActsAsAFinger) {
    MouseButton(SDL_BUTTON_LEFT, true, 100, 100);
    rig.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 500));
    EXPECT_TRUE(Input::GetMouseButton(0)); // the mouse still reads as a mouse too
    MouseMove(130, 100, 30, 0);
    rig.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 0));
    MouseButton(SDL_BUTTON_LEFT, false, 130, 100);
    rig.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    rig.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    MouseMove(200, 100, 70, 0); // hovering is no touch
    MouseButton(SDL_BUTTON_RIGHT, true, 200, 100);
    rig.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

// On a phone SDL also makes mouse events out of fingers; those must not make a second finger.
TEST_F(MobileSdlInputTest, MouseEventsMadeFromFingersAddNoFinger) {
    Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
    // This mouse press is marked as made from a touch, so it adds no finger, yet it still sets
    // mouse button 0.
    MouseButton(SDL_BUTTON_LEFT, true, 400, 300, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID); // and fingers out of the mouse
    rig.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(MobileSdlInputTest, KeysTiltTheEmulatedAccelerometer) {
    rig.Step();
    EXPECT_EQ(Input::acceleration(), Vector3(0, 0, -1));
    Key(SDL_SCANCODE_KP_6, true);
    rig.Step(0.1f);
    // The tilt moves at 2 per second: 0.1 s gives 0.2. Ten more steps would carry it to 2.2, but
    // it stops at 1, where z is 0 because the vector keeps length 1.
    EXPECT_NEAR(Input::acceleration().x, 0.2f, 1e-6f);
    for (int i = 0; i < 10; ++i)
        rig.Step(0.1f);
    EXPECT_EQ(Input::acceleration(), Vector3(1, 0, 0));
    Key(SDL_SCANCODE_KP_6, false);
    Key(SDL_SCANCODE_KP_4, true);
    // Back from 1 by 2 × 0.25 = 0.5 leaves x at 0.5; the other axes make up the rest of the
    // length.
    rig.Step(0.25f);
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-6f);
    EXPECT_NEAR(Input::acceleration().magnitude(), 1.0f, 1e-6f);
}

} // namespace
} // namespace crumple
