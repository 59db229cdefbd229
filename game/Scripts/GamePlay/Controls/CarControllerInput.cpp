/*
 * Polls input once per Update and keeps the result in _Controls, which a car reads through
 * Controls() once Initialize has made this object its control source. A frame first moves
 * Horizontal toward the target steering, then refreshes the view delta, then reads the keys. Keys
 * come from either the named bindings or the fixed keys, and both paths end in the same action
 * methods. The on-screen setters write the same fields, so on mobile the key reading stands back
 * while the screen is touched. Actions on the car, vehicle or lighting check that it is present
 * first.
 */
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "engine/core/Mathf.h"
#include "engine/input/Input.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include "game/Scripts/GamePlay/VehicleComponents/Trailer/ITrailerHitch.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"
#include <cmath>

namespace crumple {
namespace {
constexpr float TimeScaleStep = 0.1f;

// Key fields are authored by the names the bindings use ("Left Shift", "F2").
const bool KeyCodeNamesRegistered = [] {
    // Runs during static initialization. The bool carries no information; it only gives the lambda
    // a reason to run.
    fieldio::EnumTable table;
    for (int code = 0; code < kKeyCodeCount; ++code) {
        std::string_view name = KeyCodeName(static_cast<KeyCode>(code));
        // Codes in the range that have no name are left out, so the table has no empty keys.
        if (!name.empty()) table.push_back({std::string(name), code});
    }
    fieldio::RegisterEnum(std::type_index(typeid(KeyCode)), "KeyCode", std::move(table));
    return true;
}();

// A route-following AI driver (race or drift) keeps its car when the player's input is bound to it; a
// pursuit driver, or any other source, is taken over.
bool CarKeepsItsDriver(const CarController& car) {
    // Looks for the component and not at the control source the car has set at the moment.
    return car.GetComponent<PositioningAIControl>() != nullptr;
}

// A car couples through its hitch; without one it has nothing to couple.
void TryConnectDisconnectTrailer(CarController& car) {
    if (ITrailerHitch* hitch = ITrailerHitch::Of(*car.gameObject())) hitch->TryConnectDisconnectTrailer();
}

// Only a fully pressed cross direction counts.
int CrossValue(std::string_view axis) {
    // Truncation goes toward zero in both directions: 0.9 and -0.9 give 0, while 1.0 gives 1 and
    // -1.0 gives -1.
    return static_cast<int>(std::trunc(Input::GetAxis(axis)));
}
} // namespace

CRUMPLE_REGISTER_COMPONENT(CarControllerInput)

void CarControllerInput::Fields(FieldSet<CarControllerInput>& f) {
    f.Base<InitializePlayer>();
    // Each string is the name a field is registered under, separate from the C++ member name, so
    // renaming a member does not call for a change of its string.
    f.Add("HorizontalChangeSpeed", &CarControllerInput::HorizontalChangeSpeed);
    f.Add("RotateCameraWithMousePressed", &CarControllerInput::RotateCameraWithMousePressed);
    f.Add("UseBindingsFromInputManager", &CarControllerInput::UseBindingsFromInputManager);
    f.Add("HorizontalAxis", &CarControllerInput::HorizontalAxis);
    f.Add("VerticalAxis", &CarControllerInput::VerticalAxis);
    // Key fields are of type KeyCode and rely on the enum table registered at the top for their
    // names.
    f.Add("PichUpKey", &CarControllerInput::PichUpKey);
    f.Add("PichDownKey", &CarControllerInput::PichDownKey);
    f.Add("NextGearKey", &CarControllerInput::NextGearKey);
    f.Add("PrevGearKey", &CarControllerInput::PrevGearKey);
    f.Add("SwitchLightsKey", &CarControllerInput::SwitchLightsKey);
    f.Add("SwitchLeftTurnLightsKey", &CarControllerInput::SwitchLeftTurnLightsKey);
    f.Add("SwitchRightTurnLightsKey", &CarControllerInput::SwitchRightTurnLightsKey);
    f.Add("SwitchAlarmKey", &CarControllerInput::SwitchAlarmKey);
    f.Add("ConnectTrailerKey", &CarControllerInput::ConnectTrailerKey);
    f.Add("ResetCarKey", &CarControllerInput::ResetCarKey);
    f.Add("RestoreCarKey", &CarControllerInput::RestoreCarKey);
    f.Add("ChangeViewKey", &CarControllerInput::ChangeViewKey);
    f.Add("HandBrakeKey", &CarControllerInput::HandBrakeKey);
    f.Add("BoostKey", &CarControllerInput::BoostKey);
    f.Add("EnterExitKey", &CarControllerInput::EnterExitKey);
    f.Add("SteerAxis", &CarControllerInput::SteerAxis);
    f.Add("AccelerationAxis", &CarControllerInput::AccelerationAxis);
    f.Add("BrakeReverseAxis", &CarControllerInput::BrakeReverseAxis);
    f.Add("PitchAxis", &CarControllerInput::PitchAxis);
    f.Add("NextGearButton", &CarControllerInput::NextGearButton);
    f.Add("PrevGearButton", &CarControllerInput::PrevGearButton);
    f.Add("SwitchLightsButton", &CarControllerInput::SwitchLightsButton);
    f.Add("SwitchLeftTurnLightsButton", &CarControllerInput::SwitchLeftTurnLightsButton);
    f.Add("SwitchRightTurnLightsButton", &CarControllerInput::SwitchRightTurnLightsButton);
    f.Add("SwitchAlarmButton", &CarControllerInput::SwitchAlarmButton);
    f.Add("ConnectTrailerButton", &CarControllerInput::ConnectTrailerButton);
    f.Add("ResetCarButton", &CarControllerInput::ResetCarButton);
    f.Add("RestoreCarButton", &CarControllerInput::RestoreCarButton);
    f.Add("ChangeViewButton", &CarControllerInput::ChangeViewButton);
    f.Add("HandBrakeButton", &CarControllerInput::HandBrakeButton);
    f.Add("BoostButton", &CarControllerInput::BoostButton);
    f.Add("EnterExitButton", &CarControllerInput::EnterExitButton);
    f.Add("DpadX", &CarControllerInput::DpadX);
    f.Add("DpadY", &CarControllerInput::DpadY);
    f.Add("MouseX", &CarControllerInput::MouseX);
    f.Add("MouseY", &CarControllerInput::MouseY);
}

// ---- binding ---------------------------------------------------------------------------------------

bool CarControllerInput::Initialize(VehicleController* car) {
    // The base class binds the vehicle first, because Car() is read right after it. If it refuses,
    // nothing in this class has changed.
    if (!InitializePlayer::Initialize(car)) return false;
    _IsFirstPlayer = true;
    CarController* bound = Car();
    // The vehicle may be something other than a car. The input then still counts as initialized,
    // and reset and restore work through Vehicle().
    if (!bound) return IsInitialized();
    _CarLighting = bound->GetComponent<CarLighting>();
    // Even when an AI driver keeps the car, the lighting reference is set and Car() is bound, so
    // gear, light and trailer actions still reach it; only the continuous control values are not
    // taken from here.
    if (!CarKeepsItsDriver(*bound)) bound->SetCarControl(this);
    return IsInitialized();
}

void CarControllerInput::Uninitialize() {
    CarController* car = Car();
    // Clears the source only if it is still this object, so an AI driver that kept the car, or a
    // source set later, stays in place. The cast picks the ICarControl part, whose address can
    // differ from that of the component because the class has two bases.
    if (car && car->CarControl() == static_cast<ICarControl*>(this)) car->SetCarControl(nullptr);
    _CarLighting.reset();
    InitializePlayer::Uninitialize();
}

// ---- actions ---------------------------------------------------------------------------------------

void CarControllerInput::NextGear() {
    if (CarController* car = Car()) car->NextGear();
}

void CarControllerInput::PrevGear() {
    if (CarController* car = Car()) car->PrevGear();
}

void CarControllerInput::SwitchLights() {
    if (_CarLighting) _CarLighting->SwitchMainLights();
}

void CarControllerInput::SwitchLeftTurnSignal() {
    if (_CarLighting) _CarLighting->TurnsEnable(TurnsStates::Left);
}

void CarControllerInput::SwitchRightTurnSignal() {
    if (_CarLighting) _CarLighting->TurnsEnable(TurnsStates::Right);
}

void CarControllerInput::SwitchAlarm() {
    if (_CarLighting) _CarLighting->TurnsEnable(TurnsStates::Alarm);
}

void CarControllerInput::ConnectTrailer() {
    if (CarController* car = Car()) TryConnectDisconnectTrailer(*car);
}

void CarControllerInput::ResetCar() {
    // Goes through Vehicle() and not Car(), so it also serves vehicles that are not cars.
    if (VehicleController* vehicle = Vehicle()) vehicle->ResetVehicle();
}

void CarControllerInput::RestoreCar() {
    if (VehicleController* vehicle = Vehicle()) vehicle->RestoreVehicle();
}

void CarControllerInput::ChangeView() {
    ActionExtentions::SafeInvoke(OnChangeViewAction);
}

void CarControllerInput::TryExitFromCar() {
    // The player is looked up among the parents at each request and not stored; without one the
    // request is dropped.
    if (auto* player = GetComponentInParent<PlayerController>(true)) player->ExitFromCar();
}

bool CarControllerInput::IsPointerOverUIObject(Vector2 position) {
    return Input::IsPointerOverUIObject(position);
}

// ---- frame -----------------------------------------------------------------------------------------

void CarControllerInput::Update() {
    SmoothSteering();
    UpdateViewDelta();
    UpdateKeys();
}

void CarControllerInput::OnDestroy() {
    ActionExtentions::SafeInvoke(OnDestroyAction);
}

// The target is read after this step, so new steering reaches Horizontal from the next frame on.
void CarControllerInput::SmoothSteering() {
    // The step is a rate times the frame time, so steering speed does not depend on the frame
    // rate. At 10 units per second and a frame of 0.02 s the step is 0.2: from 0 to a target of 1
    // takes five frames, from -1 to 1 ten. MoveTowards stops at the target and does not overshoot.
    _Controls.Horizontal =
        Mathf::MoveTowards(_Controls.Horizontal, TargetHorizontal, HorizontalChangeSpeed * Time::deltaTime());
}

void CarControllerInput::UpdateViewDelta() {
    if (GameSettings::IsMobilePlatform())
        UpdateTouchView();
    else
        UpdateMouseView();
}

// The manual flag comes from the previous frame's delta, before this frame's mouse read.
void CarControllerInput::UpdateMouseView() {
    // With the mouse-pressed option the button alone decides. Otherwise the squared length does: a
    // delta of (0.3, 0) gives 0.09, above 0.05, and counts as manual; (0.2, 0) gives 0.04 and does
    // not.
    if (RotateCameraWithMousePressed)
        _ManualCameraRotation = Input::GetMouseButton(0);
    else
        _ManualCameraRotation = _ViewDelta.sqrMagnitude() > ManualRotationSqrDelta;
    _ViewDelta = Vector2(Input::GetAxis(MouseX), Input::GetAxis(MouseY));
}

void CarControllerInput::UpdateTouchView() {
    int count = Input::touchCount();
    // The choice of turning finger is reconsidered only when the number of touches changes; in
    // other frames the stored id is simply followed.
    if (count != TouchCount) TrackTouchCount(count);
    if (_RotateTouchId < 0) return;
    // The turning finger is looked up by its id: once an earlier finger lifts, ids and list positions
    // differ, and reading by position would turn the camera with the wrong finger or none at all.
    for (int i = 0; i < count; ++i) {
        Touch = Input::GetTouch(i);
        if (Touch.fingerId != _RotateTouchId) continue;
        _ViewDelta = Touch.deltaPosition;
        return;
    }
    // Reached when no current touch has the stored id, for example when one finger lifts and
    // another lands between two frames, leaving the count equal. Forgetting the id stops the
    // search in later frames.
    _RotateTouchId = -1;
}

// A new touch that begins off the on-screen controls starts a manual turn; when the turning finger lifts,
// the first remaining finger off the controls takes over.
void CarControllerInput::TrackTouchCount(int count) {
    // A further finger is ignored while a manual turn is running, so it cannot take the camera
    // from the first one.
    if (count > TouchCount && !_ManualCameraRotation) {
        _RotateTouchId = -1;
        for (int i = 0; i < count; ++i) {
            Touch = Input::GetTouch(i);
            // Skips fingers that were already down. With one finger resting on a button and a
            // second just landing, only the second is in the Began phase and gets examined.
            if (Touch.phase != TouchPhase::Began) continue;
            _RotateTouchId = Touch.fingerId;
            if (!IsPointerOverUIObject(Touch.position)) _ManualCameraRotation = true;
            break;
        }
    } else if (count < TouchCount && _ManualCameraRotation) {
        // Only counts are compared, so any lifted finger leads here, not just the turning one. The
        // choice starts afresh, and if all remaining fingers are on controls, both the flag and
        // the id stay cleared.
        _ManualCameraRotation = false;
        _RotateTouchId = -1;
        for (int i = 0; i < count; ++i) {
            Touch = Input::GetTouch(i);
            if (IsPointerOverUIObject(Touch.position)) continue;
            _RotateTouchId = Touch.fingerId;
            _ManualCameraRotation = true;
            break;
        }
    }
    // Stored last, since both branches above compare against the count of the previous change.
    TouchCount = count;
}

void CarControllerInput::UpdateKeys() {
    // Comes before the touch check, so these keys also work while the screen is touched.
    DevelopmentKeys();
    // While a finger or the mouse is on the screen the on-screen controls own the values.
    if (GameSettings::IsMobilePlatform() && (Input::touchCount() > 0 || Input::GetMouseButton(0))) return;
    if (UseBindingsFromInputManager)
        NamedBindings();
    else
        FixedKeys();
}

bool CarControllerInput::DevelopmentKeys() {
    ::crumple::GameController* game = GameController();
    // The result tells whether a game controller was found; UpdateKeys does not use it.
    if (!game) return false;
    if (Input::GetKeyDown(KeyCode::F3)) game->RestartScene();
    if (Input::GetKeyDown(KeyCode::N)) game->SetNextCar();
    if (Input::GetKeyDown(KeyCode::Equals)) game->ChangeTimeScale(TimeScaleStep);
    if (Input::GetKeyDown(KeyCode::Minus)) game->ChangeTimeScale(-TimeScaleStep);
    return true;
}

void CarControllerInput::NamedBindings() {
    // Must come first: the cross flags tested further down are computed here for this frame.
    UpdateDpad();
    // Steering goes to the target and not to _Controls.Horizontal, so it passes through the
    // smoothing; the other values take effect at once.
    TargetHorizontal = Input::GetAxis(SteerAxis);
    _Controls.Acceleration = Input::GetAxis(AccelerationAxis);
    _Controls.BrakeReverse = Input::GetAxis(BrakeReverseAxis);
    // Boost and hand brake follow the held state, whereas the actions below use the down event and
    // run once per press.
    _Controls.Boost = Input::GetButton(BoostButton);
    _Controls.HandBrake = Input::GetButton(HandBrakeButton);
    _Controls.Pitch = Input::GetAxis(PitchAxis);

    if (Input::GetButtonDown(NextGearButton)) NextGear();
    if (Input::GetButtonDown(PrevGearButton)) PrevGear();
    if (Input::GetButtonDown(SwitchLightsButton)) SwitchLights();
    // The button and the cross share one condition, so pressing both in the same frame still
    // triggers a single call.
    if (Input::GetButtonDown(SwitchLeftTurnLightsButton) || _DpadLeftDown) SwitchLeftTurnSignal();
    if (Input::GetButtonDown(SwitchRightTurnLightsButton) || _DpadRightDown) SwitchRightTurnSignal();
    if (Input::GetButtonDown(SwitchAlarmButton) || _DpadDownDown) SwitchAlarm();
    if (Input::GetButtonDown(ConnectTrailerButton) || _DpadUpDown) ConnectTrailer();
    if (Input::GetButtonDown(ResetCarButton)) ResetCar();
    if (Input::GetButtonDown(RestoreCarButton)) RestoreCar();
    if (Input::GetButtonDown(ChangeViewButton)) ChangeView();
    if (Input::GetButtonDown(EnterExitButton)) TryExitFromCar();
}

// One axis drives both pedals: forward is throttle, backward is brake and reverse.
void CarControllerInput::FixedKeys() {
    TargetHorizontal = Input::GetAxis(HorizontalAxis);
    float vertical = Input::GetAxis(VerticalAxis);
    // The axis is split at zero, so the pedals are never both pressed: 0.6 gives acceleration 0.6
    // and brake 0, while -0.6 gives acceleration 0 and brake 0.6.
    _Controls.Acceleration = Mathf::Clamp(vertical, 0.0f, 1.0f);
    _Controls.BrakeReverse = -Mathf::Clamp(vertical, -1.0f, 0.0f);
    _Controls.Boost = Input::GetKey(BoostKey);
    _Controls.HandBrake = Input::GetKey(HandBrakeKey);
    // The up key wins when both pitch keys are held.
    _Controls.Pitch = Input::GetKey(PichUpKey) ? 1.0f : (Input::GetKey(PichDownKey) ? -1.0f : 0.0f);

    if (Input::GetKeyDown(NextGearKey)) NextGear();
    if (Input::GetKeyDown(PrevGearKey)) PrevGear();
    if (Input::GetKeyDown(SwitchLightsKey)) SwitchLights();
    if (Input::GetKeyDown(SwitchLeftTurnLightsKey)) SwitchLeftTurnSignal();
    if (Input::GetKeyDown(SwitchRightTurnLightsKey)) SwitchRightTurnSignal();
    if (Input::GetKeyDown(SwitchAlarmKey)) SwitchAlarm();
    if (Input::GetKeyDown(ConnectTrailerKey)) ConnectTrailer();
    if (Input::GetKeyDown(ResetCarKey)) ResetCar();
    if (Input::GetKeyDown(RestoreCarKey)) RestoreCar();
    if (Input::GetKeyDown(ChangeViewKey)) ChangeView();
    if (Input::GetKeyDown(EnterExitKey)) TryExitFromCar();
}

// A held direction fires once; it fires again only after the axis returned to 0.
void CarControllerInput::UpdateDpad() {
    int x = CrossValue(DpadX);
    int y = CrossValue(DpadY);
    // For y values of 0, 1, 1, 0, 1 over five frames the flag is set in the second and the fifth.
    // A jump straight from 1 to -1 sets nothing, because the previous value was not 0.
    _DpadUpDown = y >= 1 && PrevDpadY == 0;
    _DpadDownDown = y < 0 && PrevDpadY == 0;
    _DpadRightDown = x >= 1 && PrevDpadX == 0;
    _DpadLeftDown = x < 0 && PrevDpadX == 0;
    // Saved after the flags are computed; saving earlier would compare the new values with
    // themselves, and no press would register.
    PrevDpadX = x;
    PrevDpadY = y;
}

} // namespace crumple
