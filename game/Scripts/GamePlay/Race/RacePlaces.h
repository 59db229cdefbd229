#pragma once
// On a race's goal line: counts the cars across it in order and, when the player's car crosses, reports
// its place to the results and writes it into the racing panel's message ("You finished 2nd of 4.").
#include "engine/core/Action.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Text.h"
#include <set>
#include <string>

namespace crumple {

class CarController;

class RacePlaces : public Behaviour {
    CRUMPLE_COMPONENT(RacePlaces)
public:
    Ref<::crumple::Text> Message; // authored: the racing panel's message

    static void Fields(FieldSet<RacePlaces>& f) { f.Add("Message", &RacePlaces::Message); }

    void OnTriggerEnter(Collider& other) override;

    // Raised once, with the place, when the player's car crosses.
    Action<int> OnPlayerFinished;

    // 0 until the player has crossed.
    int playerPlace() const { return playerPlace_; }
    // "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th", "21st".
    static std::string Ordinal(int place);

private:
    std::set<const CarController*> crossed_;
    int playerPlace_ = 0;
};

} // namespace crumple
