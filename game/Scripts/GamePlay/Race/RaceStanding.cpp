/*
 * Tracks how far each car has come along the route and derives the player's current place from it.
 * Start lists the cars present at that moment, FixedUpdate adds each one's progress through Track,
 * and PlayerPlace compares the totals. A car that appears later has no entry. Once RacePlaces has
 * the player's finishing place, that one is returned instead.
 */
#include "game/Scripts/GamePlay/Race/RaceStanding.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/Autopilot.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RaceStanding)

void RaceStanding::Fields(FieldSet<RaceStanding>& f) {
    f.Add("Route", &RaceStanding::Route);
    f.Add("Places", &RaceStanding::Places);
}

RaceStanding* RaceStanding::Find() {
    auto found = FindObjectsOfType<RaceStanding>();
    return found.empty() ? nullptr : found.front();
}

void RaceStanding::Start() {
    if (AIPath* route = Route.get()) route_ = RouteSamples(*route);
    for (CarController* car : FindObjectsOfType<CarController>()) {
        Entry entry;
        entry.car = car;
        entry.along = route_.Nearest(car->transform()->position());
        // Starts at the route position, not zero, so grid gaps count: a car at 30 leads one at 20.
        entry.covered = entry.along;
        cars_.push_back(entry);
    }
}

void RaceStanding::Track(Entry& entry) {
    const CarController* car = entry.car.get();
    if (!car || route_.empty()) return;
    const float along = route_.Follow(car->transform()->position(), entry.along);
    float step = along - entry.along;
    // Over the seam of a circuit: a little forward, not a lap back.
    const float length = route_.length();
    // With a length of 1000, going from 990 to 10 gives -980, corrected to 20; the next line turns
    // 10 to 990 into -20.
    if (route_.looped() && step < -length * 0.5f) step += length;
    if (route_.looped() && step > length * 0.5f) step -= length;
    entry.along = along;
    entry.covered += step;
}

void RaceStanding::FixedUpdate() {
    for (Entry& entry : cars_)
        Track(entry);
}

const RaceStanding::Entry* RaceStanding::EntryOf(const CarController& car) const {
    for (const Entry& entry : cars_)
        if (entry.car.get() == &car) return &entry;
    return nullptr;
}

float RaceStanding::Covered(const CarController& car) const {
    const Entry* entry = EntryOf(car);
    return entry ? entry->covered : 0.0f;
}

int RaceStanding::PlayerPlace() const {
    const RacePlaces* places = Places.get();
    if (places && places->playerPlace() > 0) return places->playerPlace();
    const CarController* player = Autopilot::PlayerCar();
    const Entry* mine = player ? EntryOf(*player) : nullptr;
    // 0 means no place: there is no player car, or it was not listed by Start.
    if (!mine) return 0;
    int place = 1;
    for (const Entry& other : cars_) {
        const CarController* car = other.car.get();
        if (!car || car == player) continue;
        const bool over = places && places->HasFinished(*car);
        // A finished car is ahead whatever its distance; an equal distance does not cost the
        // player a place.
        if (over || other.covered > mine->covered) ++place;
    }
    return place;
}

} // namespace crumple
