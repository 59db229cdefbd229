#pragma once
// On a race's goal line: counts each car's laps as it drives forward over the line and the order the cars
// finish in (their last lap done); when the player's car finishes it reports its place to the results (the
// racing panel's ResultsCard writes it: "You finished 2nd of 4 in 1:41.2.").
#include "engine/core/Action.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <map>
#include <string>
#include <vector>

namespace crumple {

class CarController;
class Collider;

class RacePlaces : public Behaviour {
    CRUMPLE_COMPONENT(RacePlaces)
public:
    int Laps = 1; // authored: crossings of the line that make the race

    static void Fields(FieldSet<RacePlaces>& f) { f.Add("Laps", &RacePlaces::Laps); }

    // A car's colliders all enter in the same step, and a car rocking on the line enters again: crossings
    // of one car closer together than this (s) are one.
    static constexpr float MinLapSeconds = 10.0f;

    void OnTriggerEnter(Collider& other) override;

    // Counts the crossing of the car `other` belongs to, at most once however many of its colliders report
    // it, and only driving forward over the line; returns that car's laps done (0 when not a car).
    int Cross(const Collider& other);

    // Raised once, with the place, when the player's car finishes.
    Action<int> OnPlayerFinished;

    // 0 until the player has finished.
    int playerPlace() const { return playerPlace_; }
    bool HasFinished(const CarController& car) const;
    int LapsDone(const CarController& car) const;
    // When (s since the level loaded) the player's car crossed the line, in order.
    const std::vector<double>& playerCrossings() const { return playerCrossings_; }
    // "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st".
    static std::string Ordinal(int place);

private:
    struct Count {
        int laps = 0;
        double lastAt = -1e9;
    };

    std::map<const CarController*, Count> counts_;
    std::vector<const CarController*> finished_;
    std::vector<double> playerCrossings_;
    int playerPlace_ = 0;
};

} // namespace crumple
