/*
 * Sets a car up at creation and drives its fixed step in a set order: controls, the vehicle's own
 * step, engine, gearbox, brakes, steering, steering-wheel model. The controls are sampled once
 * into a record that the accessors here read, so a source that changes mid-step cannot give two of
 * them different input. Blocking the controls changes what Controls returns, not the record
 * itself.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CarController)

void CarController::Fields(FieldSet<CarController>& f) {
    f.Base<VehicleController>();
    f.Add("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle);
    f.Add("SteerWheel", &CarController::SteerWheel);
    f.Add("SteerWheelStartXAngle", &CarController::SteerWheelStartXAngle);
    f.Add("BlockControl", &CarController::BlockControl);
    f.Add("StartEngineInAwake", &CarController::StartEngineInAwake);
    f.Add("StartEngineDellay", &CarController::StartEngineDellay);
    f.Add("Engine", &CarController::Engine);
    f.Add("EngineDamageableObject", &CarController::EngineDamageableObject);
    f.Add("Steer", &CarController::Steer);
    f.Add("Gearbox", &CarController::Gearbox);
}

void CarController::Awake() {
    VehicleController::Awake();
    _StartEngineRoutine = {}; // a clone of a starting car does not own the original's routine
    FindControlSource();
    CreateGearbox();
    CreateEngine();
    CreateSteering();
    // Wrapped into the range from 0 to 360, so -10 degrees is kept as 350.
    if (SteerWheel) SteerWheelStartXAngle = Mathf::Repeat(SteerWheel->localEulerAngles().x, 360.0f);
}

void CarController::FixedUpdate() {
    // Must stay first: listeners such as RaceGhost store the car's pose before the rest of the
    // step runs.
    SampleControls();
    VehicleController::FixedUpdate();
    float dt = Time::fixedDeltaTime();
    EngineStep(dt);
    GearboxStep(dt);
    BrakeStep();
    SteeringStep(dt);
    SteerWheelModel();
}

void CarController::FindControlSource() {
    // A live source that is already set wins; otherwise the first component on this object that
    // implements ICarControl is taken.
    if (CarControl()) return;
    for (const auto& component : gameObject()->components()) {
        if (auto* control = dynamic_cast<ICarControl*>(component.get())) {
            SetCarControl(control);
            return;
        }
    }
}

ICarControl* CarController::CarControl() const {
    if (!_CarControl.control) return nullptr;
    // A source that is not an engine object has no flag and counts as alive, so it has to be unset
    // before it is deleted.
    if (_CarControl.life && !_CarControl.life->alive) return nullptr;
    return _CarControl.control;
}

void CarController::SetCarControl(ICarControl* control) {
    _CarControl.control = control;
    // Passing null clears both members, since a dynamic_cast of null gives null.
    auto* object = dynamic_cast<Object*>(control);
    _CarControl.life = object ? object->life() : nullptr;
}

void CarController::SampleControls() {
    ICarControl* control = CarControl();
    // Without a source the default record is used and listeners are still called, so step counters
    // keep advancing.
    _SampledControls = control ? control->Controls() : CarControls{};
    OnControlsSampled.Invoke(_SampledControls);
}

const CarControls& CarController::Controls() const {
    // Static because a reference to it is returned.
    static const CarControls kReleased;
    return BlockControl ? kReleased : _SampledControls;
}

float CarController::HorizontalControl() const {
    return Controls().Horizontal;
}

bool CarController::InHandBrake() const {
    return Controls().HandBrake;
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    _EngineRPM = Engine.MinRPM;
    SetCurrentGear(0);
}

} // namespace crumple
