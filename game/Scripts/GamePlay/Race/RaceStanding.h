#pragma once
// Where every car of a race stands: how far along the route each has come (laps of a circuit counted), and
// from that the player's place: the cars already over the line first, in the order they crossed, then the
// rest by distance covered.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"
#include <vector>

namespace crumple {

class AIPath;
class CarController;
class RacePlaces;

class RaceStanding : public Behaviour {
    CRUMPLE_COMPONENT(RaceStanding)
public:
    // ---- Authored ----
    Ref<AIPath> Route;      // the race's route
    Ref<RacePlaces> Places; // the goal that counts the cars over the line

    static void Fields(FieldSet<RaceStanding>& f);

    // The scene's standing, if it is a race.
    static RaceStanding* Find();

    // 1 = leading; 0 before the first step or without a player's car.
    int PlayerPlace() const;
    // Cars in the race.
    int Field() const { return static_cast<int>(cars_.size()); }
    // m along the route since the start, laps included; 0 for a car not in the race.
    float Covered(const CarController& car) const;

    void Start() override;
    void FixedUpdate() override;

private:
    struct Entry {
        Ref<CarController> car;
        float along = 0.0f; // m on the route, 0 .. length
        float covered = 0.0f;
    };

    void Track(Entry& entry);
    const Entry* EntryOf(const CarController& car) const;

    RouteSamples route_;
    std::vector<Entry> cars_;
};

} // namespace crumple
