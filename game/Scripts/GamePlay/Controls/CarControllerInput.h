#pragma once
// The human player's control source: each frame turns keyboard, game-pad, mouse and touch input into the six
// control values a car reads, a view delta for the camera, and one-shot actions on the car (gears, lights,
// trailer, reset, restore, change view, leave). On-screen controls write the same values through setters.
#include "engine/core/Action.h"
#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include <string>

namespace crumple {

class CarLighting;

class CarControllerInput : public InitializePlayer, public ICarControl {
    CRUMPLE_COMPONENT(CarControllerInput)
public:
    // ---- Authored ----
    float HorizontalChangeSpeed = 10.0f;       // units per second the steering value moves toward its target
    bool RotateCameraWithMousePressed = false; // off mobile: manual rotation only while the mouse is held
    bool UseBindingsFromInputManager = false;  // true: named axes and buttons; false: the fixed keys

    // Fixed-key scheme.
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    KeyCode PichUpKey = KeyCode::Keypad8;
    KeyCode PichDownKey = KeyCode::Keypad2;
    KeyCode NextGearKey = KeyCode::LeftShift;
    KeyCode PrevGearKey = KeyCode::RightShift;
    KeyCode SwitchLightsKey = KeyCode::L;
    KeyCode SwitchLeftTurnLightsKey = KeyCode::Q;
    KeyCode SwitchRightTurnLightsKey = KeyCode::E;
    KeyCode SwitchAlarmKey = KeyCode::X;
    KeyCode ConnectTrailerKey = KeyCode::T;
    KeyCode ResetCarKey = KeyCode::R;
    KeyCode RestoreCarKey = KeyCode::F2;
    KeyCode ChangeViewKey = KeyCode::C;
    KeyCode HandBrakeKey = KeyCode::Space;
    KeyCode BoostKey = KeyCode::LeftAlt;
    KeyCode EnterExitKey = KeyCode::F;

    // Named scheme.
    std::string SteerAxis = "Steer";
    std::string AccelerationAxis = "Acceleration";
    std::string BrakeReverseAxis = "BrakeReverse";
    std::string PitchAxis = "Pitch";
    std::string NextGearButton = "NextGear";
    std::string PrevGearButton = "PrevGear";
    std::string SwitchLightsButton = "SwitchLights";
    std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
    std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
    std::string SwitchAlarmButton = "SwitchAlarm";
    std::string ConnectTrailerButton = "ConnectTrailer";
    std::string ResetCarButton = "ResetCar";
    std::string RestoreCarButton = "RestoreCar";
    std::string ChangeViewButton = "ChangeView";
    std::string HandBrakeButton = "HandBrake";
    std::string BoostButton = "Boost";
    std::string EnterExitButton = "EnterExit";
    std::string DpadX = "DpadX";
    std::string DpadY = "DpadY";
    std::string MouseX = "Mouse X";
    std::string MouseY = "Mouse Y";

    // Game pads chosen for each player in the menu (0 = none); kept for split screen, which never starts.
    static inline int GamepadP1no = 0;
    static inline int GamepadP2no = 0;

    // ---- Events ----
    Action<> OnChangeViewAction; // the camera subscribes its next-preset operation
    Action<> OnDestroyAction;

    static void Fields(FieldSet<CarControllerInput>& f);

    // ---- ICarControl ----
    CarControls Controls() const override { return _Controls; }

    // ---- Binding ----
    bool Initialize(VehicleController* car) override;
    void Uninitialize() override;

    // ---- On-screen controls ----
    void SetAcceleration(float value) { _Controls.Acceleration = value; }
    void SetBrakeReverse(float value) { _Controls.BrakeReverse = value; }
    void SetSteer(float value) { TargetHorizontal = value; }
    void SetPitch(float value) { _Controls.Pitch = value; }
    void SetHandBrake(bool value) { _Controls.HandBrake = value; }
    void SetBoost(bool value) { _Controls.Boost = value; }
    void SetViewDelta(Vector2 value) { _ViewDelta = value; }

    // ---- Actions ----
    void NextGear();
    void PrevGear();
    void SwitchLights();
    void SwitchLeftTurnSignal();
    void SwitchRightTurnSignal();
    void SwitchAlarm();
    void ConnectTrailer();
    void ResetCar();
    void RestoreCar();
    void ChangeView();
    void TryExitFromCar();

    // ---- State (the view delta and manual flag are read by the camera) ----
    Vector2 ViewDelta() const { return _ViewDelta; }
    bool ManualCameraRotation() const { return _ManualCameraRotation; }
    bool IsFirstPlayer() const { return _IsFirstPlayer; }
    int RotateTouchId() const { return _RotateTouchId; }
    // The game-pad cross was pressed in that direction this frame.
    bool DpadUpDown() const { return _DpadUpDown; }
    bool DpadDownDown() const { return _DpadDownDown; }
    bool DpadLeftDown() const { return _DpadLeftDown; }
    bool DpadRightDown() const { return _DpadRightDown; }

    // Whether an on-screen UI element lies under the screen position.
    static bool IsPointerOverUIObject(Vector2 position);

    void Update() override;
    void OnDestroy() override;

    // Squared view delta above which the previous frame counts as a manual camera turn.
    static constexpr float ManualRotationSqrDelta = 0.05f;

private:
    void SmoothSteering();
    void UpdateViewDelta();
    void UpdateMouseView();
    void UpdateTouchView();
    void TrackTouchCount(int count);
    void UpdateKeys();
    bool DevelopmentKeys();
    void NamedBindings();
    void FixedKeys();
    void UpdateDpad();

    CarControls _Controls;
    float TargetHorizontal = 0.0f; // the steering value Horizontal moves toward
    Vector2 _ViewDelta;
    bool _ManualCameraRotation = false;
    Ref<CarLighting> _CarLighting;
    int TouchCount = 0;
    crumple::Touch Touch;
    int _RotateTouchId = -1;
    bool _IsFirstPlayer = false;
    int PrevDpadX = 0, PrevDpadY = 0;
    bool _DpadUpDown = false;
    bool _DpadDownDown = false;
    bool _DpadLeftDown = false;
    bool _DpadRightDown = false;
};

} // namespace crumple
