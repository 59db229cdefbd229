#pragma once
// A race's standing on screen while it runs: the player's place ("2/4"), the lap ("Lap 2/3"), the race
// time from "go", and the best lap of this race (a race of one lap: the level's best time so far).
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <optional>
#include <string>
#include <vector>

namespace crumple {

class RacePlaces;
class RaceStanding;
class RaceStart;
class Text;

class RaceHUD : public Behaviour {
    CRUMPLE_COMPONENT(RaceHUD)
public:
    // ---- Authored ----
    Ref<RaceStanding> Standing;
    Ref<Text> PlaceText;
    Ref<Text> LapText;
    Ref<Text> TimeText;
    Ref<Text> BestText;

    static void Fields(FieldSet<RaceHUD>& f);

    // "2/4"; "-/4" before the standing is known.
    static std::string PlaceLabel(int place, int field);
    // "Lap 1/3".
    static std::string LapLabel(int lap, int laps);
    // The shortest lap (s) of laps ending at `crossings` (s since the level loaded), the first timed from
    // `start`; none before a lap is done.
    static std::optional<float> BestLap(double start, const std::vector<double>& crossings);

    void Start() override;
    void Update() override;

    const std::string& placeShown() const { return placeShown_; }

private:
    static void MirrorToTheLeft(Text& text);

    std::string best_;
    std::string placeShown_;
    Ref<RaceStart> start_; // the level's, found once: the HUD reads it every frame
};

} // namespace crumple
