#pragma once
// The result on a finish or racing panel, written when the panel comes up: the run's time, the place in a
// race, in a Crash level the props knocked over and the car's damage, and the best so far (a finished run is
// offered to the level's records, which keep it only from the player's own run).
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Text.h"
#include <optional>
#include <string>

namespace crumple {

class ResultsCard : public Behaviour {
    CRUMPLE_COMPONENT(ResultsCard)
public:
    Ref<Text> Message; // authored: the panel's message label

    static void Fields(FieldSet<ResultsCard>& f) { f.Add("Message", &ResultsCard::Message); }

    struct Run {
        float seconds = 0.0f;
        int place = 0; // 0: not a race
        int field = 0;
        int damagePercent = -1; // < 0: not shown
        int knocked = 0;        // props knocked from their place, of `props` (0: not shown)
        int props = 0;
        std::optional<float> bestSeconds;
        std::optional<int> bestPlace;
        bool newBest = false;
    };
    // The message for a run, e.g. "You finished 2nd of 4 in 0:41.2.\nNew best time!"
    static std::string Compose(const Run& run);

    // The panel is shown in the frame its trigger fires; the race's place may be counted later in that
    // step, so the card waits for the frame's update.
    void Update() override;

private:
    bool written_ = false;
};

} // namespace crumple
