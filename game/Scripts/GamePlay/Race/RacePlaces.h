#pragma once
// On a race's goal line: counts the cars across it in order and, when the player's car crosses, reports
// its place to the results (the racing panel's ResultsCard writes it: "You finished 2nd of 4 in 0:41.2.").
#include "engine/core/Action.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <set>
#include <string>

namespace crumple {

class CarController;

class RacePlaces : public Behaviour {
    CRUMPLE_COMPONENT(RacePlaces)
public:
    static void Fields(FieldSet<RacePlaces>&) {}

    void OnTriggerEnter(Collider& other) override;

    // Raised once, with the place, when the player's car crosses.
    Action<int> OnPlayerFinished;

    // 0 until the player has crossed.
    int playerPlace() const { return playerPlace_; }
    bool HasCrossed(const CarController& car) const { return crossed_.count(&car) != 0; }
    // Cars over the line so far.
    int crossed() const { return static_cast<int>(crossed_.size()); }
    // "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st".
    static std::string Ordinal(int place);

private:
    std::set<const CarController*> crossed_;
    int playerPlace_ = 0;
};

} // namespace crumple
