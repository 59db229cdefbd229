/*
 * Samples a car after each fixed step and writes one CSV row per sample. Open() or ContinueIn()
 * settles the file, Start() launches the Record() routine, and each pass takes a row from Sample()
 * through FormatRow() to the file, with a copy in memory on request. The column names, the format
 * string and its arguments are three parallel lists that must change together. Sample() keeps the
 * last velocity between rows, because accelerations come from the difference.
 */
#include "game/RunHarness/CarTelemetry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/PositioningAIControl.h"
#include "game/Scripts/GamePlay/Damage/DetachableObject.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace crumple {

// The 31 names stand in the order of FormatRow()'s 31 placeholders; a column added to one alone
// shifts or misnames the values after it.
std::string CarTelemetry::Header() {
    return "t,x,y,z,speed,rpm,gear,acceleration,brake,steer_angle,velocity_angle,grounded,"
           "heading,yaw_rate,forward_accel,lateral_accel,hand_brake,abs,tcs,turbo,boost,engine_on,"
           "max_forward_slip,max_sideways_slip,lap,route_progress,"
           "dent_max,panels_loose,panels_off,engine_health,restart";
}

// Flags are turned into 1 or 0 because fmt would print a bool as true or false.
std::string CarTelemetry::FormatRow(const TelemetryRow& r) {
    // clang-format off
    return fmt::format("{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.1f},{},{:.3f},{:.3f},{:.3f},{:.3f},{},"
                       "{:.3f},{:.4f},{:.4f},{:.4f},{},{},{:.3f},{:.3f},{},{},{:.3f},{:.3f},{},{:.2f},"
                       "{:.4f},{},{},{:.3f},{}",
                       r.t, r.x, r.y, r.z, r.speed, r.rpm, r.gear, r.acceleration, r.brake, r.steerAngle,
                       r.velocityAngle, r.grounded ? 1 : 0, r.heading, r.yawRate, r.forwardAccel,
                       r.lateralAccel, r.handBrake ? 1 : 0, r.absActive ? 1 : 0, r.tcs, r.turbo,
                       r.inBoost ? 1 : 0, r.engineOn ? 1 : 0, r.maxForwardSlip, r.maxSidewaysSlip, r.lap,
                       r.routeProgress,
                       r.dentMax, r.panelsLoose, r.panelsOff, r.engineHealth, r.restart);
    // clang-format on
}

bool CarTelemetry::Open(const std::string& path, std::string& error) {
    if (!file_->Open(path, false, error)) {
        error += " (the telemetry file)";
        return false;
    }
    file_->Write(Header() + "\n");
    return true;
}

void CarTelemetry::Flush() {
    file_->Flush();
}

bool CarTelemetry::Close(std::string& error) {
    return file_->Close(error);
}

void CarTelemetry::Start() {
    StartRoutine(Record());
}

// Flushes but does not close: the file is shared, and the recorder of a restarted scene may go on
// writing to it.
void CarTelemetry::OnDestroy() {
    Flush();
}

Routine CarTelemetry::Record() {
    while (true) {
        // Waiting comes first, so a row shows the state after a physics step, not the one the
        // scene started in.
        co_await WaitForFixedUpdate();
        // Without a car the routine stays alive and writes nothing, so rows begin once SetCar()
        // supplies one.
        if (!car_) continue;
        TelemetryRow row = Sample();
        file_->Write(FormatRow(row) + "\n");
        if (keepRows_) rows_.push_back(row);
    }
}

void CarTelemetry::SampleDamage(CarController& car, TelemetryRow& r) {
    r.engineHealth = car.EngineHealth();
    auto* damage = car.GetComponent<VehicleDamageController>();
    // The engine's health is already read; dents and panel counts keep their zero defaults.
    if (!damage) return;
    r.dentMax = damage->MaxDentDistance();
    for (const Ref<DetachableObject>& part : damage->DetachableObjects()) {
        if (!part) continue;
        // Detached is tested first, so a part that is both detached and loose is counted once, as
        // off.
        if (part->IsDetached())
            ++r.panelsOff;
        else if (part->IsLoose())
            ++r.panelsLoose;
    }
}

// Needs a car; Record() checks for it just before the call.
TelemetryRow CarTelemetry::Sample() {
    CarController& car = *car_;
    TelemetryRow r;
    r.t = Time::timeSinceLevelLoad();
    r.restart = restarts_;
    Transform* tr = car.transform();
    Vector3 p = tr->position();
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
    Rigidbody* rb = car.RB();
    Vector3 v = rb ? rb->velocity() : Vector3::zero();
    r.speed = v.magnitude();
    r.rpm = car.EngineRPM();
    r.gear = car.CurrentGear();
    r.acceleration = car.CurrentAcceleration();
    r.brake = car.CurrentBrake();
    r.steerAngle = car.CurrentSteerAngle();
    r.velocityAngle = car.VelocityAngle();
    r.grounded = car.VehicleIsGrounded();
    r.heading = tr->eulerAngles().y;
    r.yawRate = rb ? rb->angularVelocity().y : 0.0f;
    float dt = Time::fixedDeltaTime();
    // The first row has no earlier velocity and keeps 0 for both accelerations. After that, going
    // from 10.0 to 10.2 m/s straight ahead in a 0.02 s step gives 0.2 / 0.02 = 10 m/s² forward and
    // 0 lateral.
    if (hasLastVelocity_ && dt > 0.0f) {
        Vector3 a = (v - lastVelocity_) / dt;
        r.forwardAccel = Vector3::Dot(a, tr->forward());
        r.lateralAccel = Vector3::Dot(a, tr->right());
    }
    lastVelocity_ = v;
    hasLastVelocity_ = true;
    r.handBrake = car.InHandBrake();
    r.absActive = car.ABSIsActive();
    r.tcs = car.TCSMultiplayer();
    r.turbo = car.CurrentTurbo();
    r.inBoost = car.InBoost();
    r.engineOn = car.EngineIsOn();
    // The maxima start from the row's defaults of 0, so a car without wheels reports 0.
    for (const Ref<Wheel>& wheel : car.Wheels) {
        if (!wheel) continue;
        r.maxForwardSlip = std::max(r.maxForwardSlip, wheel->ForwardSlipNormalized());
        r.maxSidewaysSlip = std::max(r.maxSidewaysSlip, wheel->SidewaysSlipNormalized());
    }
    // Looked up for each row, so a driver added or replaced during the run is picked up.
    if (const auto* driver = car.GetComponent<PositioningAIControl>()) {
        r.lap = driver->Laps();
        r.routeProgress = driver->ProgressDistance();
    }
    SampleDamage(car, r);
    return r;
}

} // namespace crumple
