#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Tools/Autopilot.h"
#include "game/Tools/LevelResults.h"
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RacePlaces)

std::string RacePlaces::Ordinal(int place) {
    const int tens = place % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return fmt::format("{}{}", place, suffix);
}

void RacePlaces::OnTriggerEnter(Collider& other) {
    // A car's many colliders share one rigidbody; the car is the controller on it.
    Rigidbody* rb = other.attachedRigidbody();
    const CarController* car = rb ? rb->GetComponent<CarController>() : nullptr;
    if (!car || playerPlace_ > 0 || !crossed_.insert(car).second) return;
    if (car != Autopilot::PlayerCar()) return;
    playerPlace_ = static_cast<int>(crossed_.size());
    LevelResults::ReportPlace(playerPlace_);
    OnPlayerFinished.Invoke(playerPlace_);
}

} // namespace crumple
