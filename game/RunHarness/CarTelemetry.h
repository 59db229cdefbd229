#pragma once
// Records a car's state once per fixed step, after the physics step, as CSV rows:
//   t,x,y,z,speed,rpm,gear,acceleration,brake,steer_angle,velocity_angle,grounded, then extra columns
// (ending with lap and route_progress of a route-following AI driver, and restart: how many times the scene
// was restarted before the row, so one file holds a whole session).
// Units: seconds, metres, m/s, rpm, degrees; accelerations in m/s². Rows can also be kept in memory.
#include "engine/core/OutputFile.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace crumple {

class CarController;

struct TelemetryRow {
    double t = 0.0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float speed = 0.0f;
    float rpm = 0.0f;
    int gear = 0;
    float acceleration = 0.0f; // the car's accelerator request
    float brake = 0.0f;        // the car's brake request
    float steerAngle = 0.0f;
    float velocityAngle = 0.0f;
    bool grounded = false;
    // Extra columns.
    float heading = 0.0f;      // degrees, 0..360, about world up
    float yawRate = 0.0f;      // rad/s about world up
    float forwardAccel = 0.0f; // m/s² along the car's forward axis, from the change of velocity
    float lateralAccel = 0.0f; // m/s² along the car's right axis
    bool handBrake = false;
    bool absActive = false;
    float tcs = 1.0f;
    float turbo = 0.0f;
    bool inBoost = false;
    bool engineOn = false;
    float maxForwardSlip = 0.0f;  // largest normalised forward slip of the wheels
    float maxSidewaysSlip = 0.0f; // largest normalised sideways slip of the wheels
    // Route drivers only (0 otherwise): whole laps driven since the start, and the progress distance (m).
    int lap = 0;
    float routeProgress = 0.0f;
    int restart = 0; // restarts of the scene before this row
    // Damage: the largest vertex displacement from the undamaged meshes (m), panels hanging loose and
    // panels torn off, and the engine's health share.
    float dentMax = 0.0f;
    int panelsLoose = 0;
    int panelsOff = 0;
    float engineHealth = 1.0f;
};

class CarTelemetry : public Behaviour {
    CRUMPLE_COMPONENT(CarTelemetry)
public:
    // Opens (truncates) the CSV file and writes the header; false with `error` set when it cannot.
    bool Open(const std::string& path, std::string& error);
    void SetCar(CarController* car) { car_ = car; }
    // After a restart: rows go on into the file of the recorder before it (no second header), marked with
    // the restart count.
    void ContinueIn(std::shared_ptr<OutputFile> file, int restarts) {
        file_ = std::move(file);
        restarts_ = restarts;
    }
    const std::shared_ptr<OutputFile>& file() const { return file_; }
    CarController* car() const { return car_.get(); }
    // Keep every row in memory as well (tests read them).
    void SetKeepRows(bool keep) { keepRows_ = keep; }
    const std::vector<TelemetryRow>& rows() const { return rows_; }
    void Flush();
    // Ends the file; false with `error` when any row could not be written (a full disk).
    bool Close(std::string& error);

    static std::string Header();
    static std::string FormatRow(const TelemetryRow& row);

    void Start() override;
    void OnDestroy() override;

private:
    Routine Record();
    TelemetryRow Sample();
    static void SampleDamage(CarController& car, TelemetryRow& row);

    Ref<CarController> car_;
    std::shared_ptr<OutputFile> file_ = std::make_shared<OutputFile>(); // a clone writes to the same file
    bool keepRows_ = false;
    int restarts_ = 0;
    std::vector<TelemetryRow> rows_;
    Vector3 lastVelocity_;
    bool hasLastVelocity_ = false;
};

} // namespace crumple
