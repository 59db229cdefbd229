#pragma once
// `--record FILE`: writes the player's car's controls and pose at every fixed step (see DriveRecording),
// from the moment the car samples its control source, so a replay feeds the car exactly what it read.
#include "engine/core/OutputFile.h"
#include "engine/scene/Behaviour.h"
#include "game/RunHarness/DriveRecording.h"
#include <memory>

namespace crumple {

class CarController;

class DriveRecorder : public Behaviour {
    CRUMPLE_COMPONENT(DriveRecorder)
public:
    // Opens (truncates) the file and writes the header; false with `error` when it cannot.
    bool Open(const std::string& path, CarController& car, DriveRecordingHeader header, std::string& error);
    // Ends the file; false with `error` when any line could not be written.
    bool Close(std::string& error);
    long steps() const { return step_; }

    void OnDestroy() override;

private:
    void Record(CarController& car);

    std::shared_ptr<OutputFile> file_ = std::make_shared<OutputFile>();
    Ref<CarController> car_;
    int subscription_ = -1;
    long step_ = 0;
};

} // namespace crumple
