#pragma once
// `--replay FILE`: drives a car from a drive recording, one recorded step per fixed step of the car. After
// the last step the car is released (all controls at rest).
#include "engine/scene/Behaviour.h"
#include "game/RunHarness/DriveRecording.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"

namespace crumple {

class CarController;

class ReplayCarControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(ReplayCarControl)
public:
    void SetRecording(DriveRecording recording) { recording_ = std::move(recording); }
    const DriveRecording& recording() const { return recording_; }
    bool finished() const { return next_ >= recording_.steps.size(); }

    CarControls Controls() const override;

    // Takes the car back from the player's input the scene bound first.
    void Start() override;
    void OnDestroy() override;

private:
    DriveRecording recording_;
    size_t next_ = 0; // the step the car reads next
    Ref<CarController> car_;
    int subscription_ = -1;
};

} // namespace crumple
