/*
 * Turns contacts with the goal line into lap counts and a finishing order. OnTriggerEnter hands
 * each collider to Cross, which finds its car, drops repeats and backward crossings, and counts
 * the rest. A car with enough laps joins finished_, and the player's position there is the place.
 * The player's finish closes that list, though laps still count.
 */
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/LevelResults.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RacePlaces)

std::string RacePlaces::Ordinal(int place) {
    const int tens = place % 100;
    const char* suffix = "th";
    // 11 to 13 keep "th" in every hundred: 112 leaves 12 and stays "th", while 22 gets "nd".
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return fmt::format("{}{}", place, suffix);
}

void RacePlaces::OnTriggerEnter(Collider& other) {
    Cross(other);
}

int RacePlaces::Cross(const Collider& other) {
    // A car's many colliders share one rigidbody; the car is the controller on it.
    Rigidbody* rb = other.attachedRigidbody();
    const CarController* car = rb ? rb->GetComponent<CarController>() : nullptr;
    if (!car) return 0;
    Count& count = counts_[car];
    const double now = Time::time();
    if (now - count.lastAt < MinLapSeconds || HasFinished(*car)) return count.laps;
    // Backing over the line, or pushed over it sideways, is no lap.
    if (Vector3::Dot(rb->velocity(), transform()->forward()) <= 0.0f) return count.laps;
    // Set only by a counted crossing, so rolling backward over the line does not start the
    // MinLapSeconds wait.
    count.lastAt = now;
    ++count.laps;
    const bool player = car == Autopilot::PlayerCar();
    if (player) playerCrossings_.push_back(Time::timeSinceLevelLoad());
    if (count.laps < std::max(1, Laps) || playerPlace_ > 0) return count.laps;
    finished_.push_back(car);
    if (!player) return count.laps;
    // The player was just appended, so the size is the place: two cars ahead give 3. It is set
    // before the event, so listeners can already read playerPlace().
    playerPlace_ = static_cast<int>(finished_.size());
    LevelResults::ReportPlace(playerPlace_);
    OnPlayerFinished.Invoke(playerPlace_);
    return count.laps;
}

bool RacePlaces::HasFinished(const CarController& car) const {
    return std::find(finished_.begin(), finished_.end(), &car) != finished_.end();
}

int RacePlaces::LapsDone(const CarController& car) const {
    auto it = counts_.find(&car);
    return it == counts_.end() ? 0 : it->second.laps;
}

} // namespace crumple
