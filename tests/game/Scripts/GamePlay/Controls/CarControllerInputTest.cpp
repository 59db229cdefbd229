// The player's input as a car's control source: steering smoothing, the pedal split of the fixed keys, the
// game-pad cross edges, the phone's gate for on-screen controls, the manual-rotation flag, and which
// control sources the input takes over.
#include "engine/core/Log.h"
#include "engine/input/InputBindings.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/AI/DriftAIControl.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <algorithm>
#include <vector>

namespace crumple::test {
namespace {

// Exercises the player's input component on a sedan, from raw devices or axes through to the
// pedals, steering and events it exposes, and checks who controls the car when it binds and
// unbinds. InputRig builds the usual setup: a world, a car and an input bound to it by Initialize.
// Tests then set an axis or key, step a frame and read the input back. Order matters, because some
// values are worked out from the previous frame and cross presses last a single frame. Tests of
// binding itself build their own PlayerTestWorld instead of a rig.
struct InputRig {
    explicit InputRig(bool mobile = false, bool named = false) : world(mobile) {
        car = world.SpawnSedan();
        GameObject* o = world.scene().CreateGameObject("Input");
        input = o->AddComponent<CarControllerInput>();
        // Chosen before Initialize: false reads the fixed keys and axes, true the named bindings,
        // which the cross tests use.
        input->UseBindingsFromInputManager = named;
        EXPECT_TRUE(input->Initialize(car));
    }
    // The world is declared first and so destroyed last. The two pointers below refer to objects
    // inside it and own nothing.
    PlayerTestWorld world;
    CarController* car = nullptr;
    CarControllerInput* input = nullptr;
};

TEST(CarControllerInput, SteeringFollowsTheTargetAtTheChangeSpeedFromTheNextFrame) {
    InputRig rig;
    rig.world.Step();
    rig.world.SetAxis("Horizontal", 1.0f);
    rig.world.Step();
    // Each frame moves the steering towards the old target and only then reads the axis, so a new
    // value shows up one frame late.
    EXPECT_FLOAT_EQ(rig.input->Horizontal(), 0.0f) << "the new target is read after smoothing";
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        rig.world.Step();
        seen.push_back(rig.input->Horizontal());
    }
    // 10 units/s at 0.02 s frames: 0.2 per frame, landing exactly on 1 — a full swing takes 0.2 s.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    // The fifth step reaches 1, and the sixth entry shows that the steering stays there instead of
    // going on to 1.2.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i;
}

TEST(CarControllerInput, FixedKeysSplitOneAxisIntoThrottleAndBrake) {
    struct Case {
        float vertical, acceleration, brakeReverse;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 1.0f}, {0.4f, 0.4f, 0.0f}, {-0.3f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.0f}};
    // One rig serves all rows, so each starts from the previous one's pedals. Going from 1 to -1
    // must swap them within a single step, which shows that the pedals are not smoothed as the
    // steering is.
    InputRig rig;
    for (const Case& c : cases) {
        rig.world.SetAxis("Vertical", c.vertical);
        rig.world.Step();
        EXPECT_NEAR(rig.input->Acceleration(), c.acceleration, 1e-6f) << "vertical " << c.vertical;
        EXPECT_NEAR(rig.input->BrakeReverse(), c.brakeReverse, 1e-6f) << "vertical " << c.vertical;
    }
}

TEST(CarControllerInput, ForwardAndBackwardKeysTogetherLeaveBothPedalsAtRest) {
    InputRig rig;
    rig.world.Press(KeyCode::W);
    rig.world.Press(KeyCode::S);
    // Half a second gives both keys time to act, so a pedal that builds up gradually would be
    // caught here too.
    rig.world.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(rig.input->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(rig.input->BrakeReverse(), 0.0f);
    // W is still held, so releasing S alone must bring the throttle back without another key
    // press.
    rig.world.Release(KeyCode::S);
    rig.world.StepSeconds(0.5f);
    EXPECT_GT(rig.input->Acceleration(), 0.5f);
    EXPECT_FLOAT_EQ(rig.input->BrakeReverse(), 0.0f);
}

TEST(CarControllerInput, AHeldCrossDirectionFiresOnceUntilReleased) {
    InputRig rig(false, true);
    // Cross right is pad button 14; held for a second, it is one edge.
    int rightEdges = 0, otherEdges = 0;
    // Must run once after every step, since an edge is visible for one frame only. Each flag adds
    // 0 or 1, so the totals count the frames in which a direction fired.
    auto count = [&] {
        rightEdges += rig.input->DpadRightDown();
        otherEdges += rig.input->DpadLeftDown() + rig.input->DpadUpDown() + rig.input->DpadDownDown();
    };
    rig.world.input->devices().SetPadButton(0, JoystickButton(14), true);
    // 50 frames of 0.02 s make the second of holding; a flag that followed the button's state
    // would count 50 instead of 1.
    for (int i = 0; i < 50; ++i) {
        rig.world.Step();
        count();
    }
    EXPECT_EQ(rightEdges, 1);
    rig.world.input->devices().SetPadButton(0, JoystickButton(14), false);
    // One frame with the cross at rest is needed between presses. Without it the input would never
    // see the release, and the second press would count as the first one still held.
    rig.world.Step();
    count();
    rig.world.input->devices().SetPadButton(0, JoystickButton(14), true);
    rig.world.Step();
    count();
    EXPECT_EQ(rightEdges, 2) << "fires again after the cross returned to rest";
    EXPECT_EQ(otherEdges, 0);
}

TEST(CarControllerInput, OnlyAFullyPressedCrossCounts) {
    struct Case {
        const char* axis;
        float value;
        bool up, down, left, right;
    };
    const Case cases[] = {
        {"DpadX", 0.9f, false, false, false, false},  {"DpadX", 1.0f, false, false, false, true},
        {"DpadX", -0.5f, false, false, false, false}, {"DpadX", -1.0f, false, false, true, false},
        {"DpadY", 1.0f, true, false, false, false},   {"DpadY", -1.0f, false, true, false, false}};
    for (const Case& c : cases) {
        // Every row gets a new rig, because a direction held over from one row would not fire
        // again in the next.
        InputRig rig(false, true);
        rig.world.SetAxis(c.axis, c.value);
        rig.world.Step();
        EXPECT_EQ(rig.input->DpadUpDown(), c.up) << c.axis << " " << c.value;
        EXPECT_EQ(rig.input->DpadDownDown(), c.down) << c.axis << " " << c.value;
        EXPECT_EQ(rig.input->DpadLeftDown(), c.left) << c.axis << " " << c.value;
        EXPECT_EQ(rig.input->DpadRightDown(), c.right) << c.axis << " " << c.value;
    }
}

TEST(CarControllerInput, OnAPhoneTouchesFreezeKeyReadingAndLiftingAllResetsThePedals) {
    InputRig rig(true);
    TouchTracker::Source finger{InputDevices::kScriptTouchDevice, 1};
    // The finger goes down before the pedals are set. With no touch, the next frame would read the
    // keys and overwrite 0.7 and 0.2 with zero.
    rig.world.input->devices().FingerDown(finger, {100.0f, 100.0f});
    rig.input->SetAcceleration(0.7f);
    rig.input->SetBrakeReverse(0.2f);
    // Several frames pass, so a value that survived only the first one would not do.
    rig.world.Step(3);
    EXPECT_FLOAT_EQ(rig.input->Acceleration(), 0.7f) << "the on-screen control's value stands";
    EXPECT_FLOAT_EQ(rig.input->BrakeReverse(), 0.2f);
    rig.world.input->devices().FingerUp(finger, false);
    rig.world.Step(3);
    EXPECT_FLOAT_EQ(rig.input->Acceleration(), 0.0f) << "the keys (none held) take over again";
    EXPECT_FLOAT_EQ(rig.input->BrakeReverse(), 0.0f);
}

TEST(CarControllerInput, OffMobileAMouseMoveMakesTheNextFrameAManualTurn) {
    InputRig rig;
    rig.world.Step();
    rig.world.SetAxis("Mouse X", 0.3f); // 0.09 squared, above 0.05
    rig.world.Step();
    EXPECT_FALSE(rig.input->ManualCameraRotation()) << "decided from the previous frame's delta";
    EXPECT_NEAR(rig.input->ViewDelta().x, 0.3f, 1e-6f);
    // The mouse is at rest again, yet the coming frame counts as a turn, because it judges the 0.3
    // read in the frame before. The frame after that sees zero and clears the flag.
    rig.world.SetAxis("Mouse X", 0.0f);
    rig.world.Step();
    EXPECT_TRUE(rig.input->ManualCameraRotation());
    rig.world.Step();
    EXPECT_FALSE(rig.input->ManualCameraRotation());

    rig.world.SetAxis("Mouse X", 0.2f); // 0.04 squared: not a turn
    // Two frames are needed: the first reads 0.2 and the second judges it. After one frame the
    // flag would still reflect the earlier zero and prove nothing.
    rig.world.Step(2);
    EXPECT_FALSE(rig.input->ManualCameraRotation());
}

TEST(CarControllerInput, KeysAreAuthoredByTheirBindingNames) {
    PlayerTestWorld world;
    auto doc = AssetDatabase::ParseJson(R"({"name": "Input", "components": [{"type": "CarControllerInput",
        "fields": {"ResetCarKey": "Backspace", "NextGearKey": "Right Ctrl", "BoostKey": "Keypad 0",
                   "ChangeViewKey": "No Such Key"}}]})",
                                        "input.json");
    ASSERT_TRUE(doc);
    // The template is read into a scene of its own, apart from the world's active one.
    Scene library("library");
    LogCapture log;
    int errors = 0;
    GameObject* root = SceneLoader::ReadTemplate(world.assets, *doc, "input.json", library, &errors);
    ASSERT_TRUE(root);
    auto* input = root->GetComponent<CarControllerInput>();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->ResetCarKey, KeyCode::Backspace);
    // The names are those of the bindings, with spaces and short forms, not the KeyCode
    // identifiers: "Right Ctrl" stands for RightControl.
    EXPECT_EQ(input->NextGearKey, KeyCode::RightControl);
    EXPECT_EQ(input->BoostKey, KeyCode::Keypad0);
    // Only "No Such Key" counts as an error. It neither stops the template from loading nor
    // affects the three valid keys.
    EXPECT_EQ(errors, 1) << "an unknown key name is reported";
    EXPECT_EQ(input->ChangeViewKey, KeyCode::C) << "and the default kept";
}

// ---- take-over ---------------------------------------------------------------------------------------

enum class Driver { None, Race, Drift, Pursuit, Scripted };

TEST(CarControllerInput, TakesOverEveryControlSourceButARouteDriver) {
    struct Case {
        Driver driver;
        bool inputInControl;
    };
    // Race and drift drivers follow a route and keep the car. A pursuit driver is an AI driver
    // too, but gives way like an empty seat or a scripted source.
    const Case cases[] = {{Driver::None, true},
                          {Driver::Race, false},
                          {Driver::Drift, false},
                          {Driver::Pursuit, true},
                          {Driver::Scripted, true}};
    for (const Case& c : cases) {
        PlayerTestWorld world;
        CarController* car = world.SpawnSedan();
        GameObject* go = car->gameObject();
        ICarControl* driver = nullptr;
        // The drivers have no route or configuration, but no frame is stepped here, so they cannot
        // start and disable themselves. SetCarControl installs them by hand.
        if (c.driver == Driver::Race) driver = go->AddComponent<RaceAIControl>();
        if (c.driver == Driver::Drift) driver = go->AddComponent<DriftAIControl>();
        if (c.driver == Driver::Pursuit) driver = go->AddComponent<PursuitAIControl>();
        if (c.driver == Driver::Scripted) driver = go->AddComponent<TestPursuitDriver>();
        if (driver) car->SetCarControl(driver);
        auto* input = world.scene().CreateGameObject("Input")->AddComponent<CarControllerInput>();
        // Initialize succeeds even when a route driver keeps the car; being bound to a car and
        // controlling it are separate things.
        ASSERT_TRUE(input->Initialize(car));
        ICarControl* expected = c.inputInControl ? static_cast<ICarControl*>(input) : driver;
        EXPECT_EQ(car->CarControl(), expected) << "driver " << static_cast<int>(c.driver);
        EXPECT_TRUE(input->IsFirstPlayer());

        input->Uninitialize();
        // A replaced source does not come back: after the pursuit driver has been taken over,
        // unbinding leaves the car with none. A route driver that was never replaced stays
        // installed.
        EXPECT_EQ(car->CarControl(), c.inputInControl ? nullptr : driver)
            << "unbinding removes only the input itself";
    }
}

TEST(CarControllerInput, UnbindingLeavesASourceInstalledByAnotherInPlace) {
    InputRig rig;
    ASSERT_EQ(rig.car->CarControl(), static_cast<ICarControl*>(rig.input));
    auto* other = rig.car->gameObject()->AddComponent<TestPursuitDriver>();
    // The input is still bound but no longer the car's source, so unbinding must compare before it
    // clears anything.
    rig.car->SetCarControl(other);
    rig.input->Uninitialize();
    EXPECT_EQ(rig.car->CarControl(), static_cast<ICarControl*>(other));
    // Unbinding also switches off the input's whole game object, even though the car's source was
    // left alone.
    EXPECT_FALSE(rig.input->gameObject()->activeSelf());
}

// ---- actions -----------------------------------------------------------------------------------------

TEST(CarControllerInput, KeysResetTheCarAndAskForTheNextView) {
    InputRig rig;
    // The car settles on its wheels first, so the height stored below is its resting height and
    // the rise after the reset is not mixed with the drop from spawning.
    rig.world.StepSeconds(1.0f);
    int views = 0;
    rig.input->OnChangeViewAction.Add([&] { ++views; });
    float y = rig.car->transform()->position().y;
    rig.world.Tap(KeyCode::R);
    EXPECT_GT(rig.car->transform()->position().y, y + 1.5f) << "reset lifts the car where it stands";
    rig.world.Tap(KeyCode::C);
    // More frames follow the tap, so a view change that repeated itself would push the count above
    // 1.
    rig.world.Step(5);
    EXPECT_EQ(views, 1);
}

// An input that is bound to no car must leave the cars of the scene alone and report nothing: the actions
// reach only the car the player is bound to.
TEST(CarControllerInput, ActionsWithoutABoundCarDoNothing) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    ASSERT_NE(car, nullptr);
    // A second of simulation lets the car come to rest. Otherwise its own settling could exceed
    // the 1 cm allowed below.
    for (int i = 0; i < 50; ++i)
        world.Step();
    const int gear = car->CurrentGear();
    const Vector3 position = car->transform()->position();
    const Quaternion rotation = car->transform()->rotation();
    // Capturing starts only now, so errors logged while the scene was set up do not count.
    LogCapture log;
    auto* input = world.scene().CreateGameObject("Input")->AddComponent<CarControllerInput>();
    input->NextGear();
    input->PrevGear();
    input->SwitchLights();
    input->SwitchAlarm();
    input->ConnectTrailer();
    input->ResetCar();
    input->RestoreCar();
    input->ChangeView();
    input->TryExitFromCar();
    // These frames bring out effects that an action might only request and leave for a later
    // update.
    for (int i = 0; i < 5; ++i)
        world.Step();
    EXPECT_EQ(car->CurrentGear(), gear);
    EXPECT_LT(Vector3::Distance(car->transform()->position(), position), 0.01f) << "not reset or moved";
    // The dot product of two unit rotations is the cosine of half the angle between them, so
    // 0.9999 allows about 1.6 degrees.
    EXPECT_GT(Quaternion::Dot(car->transform()->rotation(), rotation), 0.9999f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(CarControllerInput, DevelopmentKeysNeedAGameController) {
    {
        // The inner scope ends the rig's world before the second one is created, so the two never
        // exist together.
        InputRig rig;
        rig.world.Tap(KeyCode::Equals);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "no game controller in the scene";
    }
    // The game controller binds its own player (from the template) to the scene's car.
    PlayerTestWorld world;
    world.SpawnSedan();
    world.scene().CreateGameObject("GameController")->AddComponent<GameController>();
    world.Step();
    world.Tap(KeyCode::Equals);
    EXPECT_NEAR(Time::timeScale(), 1.1f, 1e-6f);
    world.Tap(KeyCode::Minus);
    world.Tap(KeyCode::Minus);
    // Each tap changes the scale by 0.1: one up gives 1.1, then two down give 0.9. The tolerance
    // is there because 0.1 has no exact binary form.
    EXPECT_NEAR(Time::timeScale(), 0.9f, 1e-6f);
}

TEST(CarControllerInput, DestroyingTheInputRaisesItsEventAndTheCarReadsNoSource) {
    InputRig rig;
    int destroyed = 0;
    rig.input->OnDestroyAction.Add([&] { ++destroyed; });
    // Destroy takes effect during the step that follows. After that the rig's input pointer is
    // dangling, so only the counter and the car are read.
    Destroy(rig.input->gameObject());
    rig.world.Step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(rig.car->CarControl(), nullptr);
}

// The engine binds no names: every axis and button the player's input asks for must be in the shipped file.
TEST(CarControllerInput, TheShippedBindingsNameEveryAxisAndButtonTheInputReads) {
    // The path is built from the source directory, so the test reads the shipped file whatever
    // directory it is run from.
    std::optional<InputBindings> shipped =
        InputBindings::Load(CRUMPLE_SOURCE_DIR "/assets/input/bindings.json");
    ASSERT_TRUE(shipped);
    auto hasAxis = [&](const std::string& name) {
        // Names must match exactly, including case and spaces.
        return std::any_of(shipped->axes.begin(), shipped->axes.end(),
                           [&](auto& a) { return a.name == name; });
    };
    auto hasButton = [&](const std::string& name) {
        return std::any_of(shipped->buttons.begin(), shipped->buttons.end(),
                           [&](auto& b) { return b.name == name; });
    };
    // An input created outside any scene carries the default names, which are what is compared;
    // names overridden in a scene or template are not covered.
    CarControllerInput in;
    // The list is kept by hand, so a new axis field on the input must be added here, and a new
    // button field to the list below, or it goes unchecked.
    for (const std::string& axis :
         {in.HorizontalAxis, in.VerticalAxis, in.SteerAxis, in.AccelerationAxis, in.BrakeReverseAxis,
          in.PitchAxis, in.DpadX, in.DpadY, in.MouseX, in.MouseY})
        EXPECT_TRUE(hasAxis(axis)) << axis;
    for (const std::string& button :
         {in.NextGearButton, in.PrevGearButton, in.SwitchLightsButton, in.SwitchLeftTurnLightsButton,
          in.SwitchRightTurnLightsButton, in.SwitchAlarmButton, in.ConnectTrailerButton, in.ResetCarButton,
          in.RestoreCarButton, in.ChangeViewButton, in.HandBrakeButton, in.BoostButton, in.EnterExitButton})
        EXPECT_TRUE(hasButton(button)) << button;
}

} // namespace
} // namespace crumple::test
