/*
 * Writes a line each time the car samples its controls, driven by the car's event and not by a
 * step of its own. Open() writes the header before it subscribes, so no step can come ahead of it.
 */
#include "game/RunHarness/DriveRecorder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

bool DriveRecorder::Open(const std::string& path, CarController& car, DriveRecordingHeader header,
                         std::string& error) {
    if (!file_->Open(path, false, error)) return false;
    header.car = car.name();
    file_->Write(DriveRecording::FormatHeader(header));
    car_ = &car;
    // The callback captures this recorder and the car by address, so the subscription must end
    // before the recorder goes.
    subscription_ = car.OnControlsSampled.Add([this, &car](const CarControls&) { Record(car); }, this);
    return true;
}

void DriveRecorder::Record(CarController& car) {
    DriveRecordingStep s;
    s.step = step_++;
    s.t = Time::timeSinceLevelLoad();
    s.controls = car.SampledControls();
    Rigidbody* body = car.RB();
    s.position = body ? body->position() : car.transform()->position();
    s.rotation = body ? body->rotation() : car.transform()->rotation();
    file_->Write(DriveRecording::FormatStep(s));
}

bool DriveRecorder::Close(std::string& error) {
    if (car_ && subscription_ >= 0) car_->OnControlsSampled.Remove(subscription_);
    // Marks the subscription as gone, so OnDestroy() after Close() does not remove it twice.
    subscription_ = -1;
    return file_->Close(error);
}

void DriveRecorder::OnDestroy() {
    if (car_ && subscription_ >= 0) car_->OnControlsSampled.Remove(subscription_);
    subscription_ = -1;
    file_->Flush();
}

} // namespace crumple
