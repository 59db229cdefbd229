#include "game/RunHarness/ReplayCarControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

void ReplayCarControl::Start() {
    CarController* car = GetComponent<CarController>();
    if (!car) return;
    car->SetCarControl(this);
    car_ = car;
    // The car has read this step's record: the next step reads the next one.
    subscription_ = car->OnControlsSampled.Add(
        [this](const CarControls&) {
            if (next_ < recording_.steps.size()) ++next_;
        },
        this);
}

void ReplayCarControl::OnDestroy() {
    if (car_ && subscription_ >= 0) car_->OnControlsSampled.Remove(subscription_);
    subscription_ = -1;
}

CarControls ReplayCarControl::Controls() const {
    return next_ < recording_.steps.size() ? recording_.steps[next_].controls : CarControls{};
}

} // namespace crumple
