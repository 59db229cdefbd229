#pragma once
// The start of a race or a pursuit: every car is held on its grid slot through a 3-2-1 countdown (a tone
// on each number, a higher one on "GO!"), the player's and the AI drivers' alike; then all are let go
// together. Pursuers may be held a little longer, so the player has a head start. The race time runs
// from "go".
#include "engine/audio/AudioClip.h"
#include "engine/core/Action.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <memory>
#include <vector>

namespace crumple {

class AudioSource;
class BaseAIControl;
class CarController;
class Text;

class RaceStart : public Behaviour {
    CRUMPLE_COMPONENT(RaceStart)
public:
    // ---- Authored ----
    Ref<Text> CountdownText; // the big label: "3", "2", "1", "GO!"
    Ref<AudioSource> Source; // plays the tones; none is silent
    std::shared_ptr<const AudioClip> BeepClip;
    std::shared_ptr<const AudioClip> GoClip;
    float CountdownSeconds = 3.0f; // s from the level's start to "go"
    float PursuerHeadStart = 0.0f; // s police cars wait after "go"
    float GoShownSeconds = 1.0f;   // s "GO!" stays up

    static void Fields(FieldSet<RaceStart>& f);

    // The scene's start, if it has one.
    static RaceStart* Find();

    // "go" has come: the cars are free (pursuers maybe not yet).
    bool Started() const { return started_; }
    // s since "go"; 0 before it.
    float RaceTime() const;
    // The time of the level's run (s): from "go", or from the level's opening when it has no start, to
    // the level's end (won or lost), or to now while it runs.
    static float LevelTime();
    // The same for a start already found (none: the level has no start).
    static float LevelTime(const RaceStart* start);
    // The label's text at `remaining` s before "go" (≤ 0 after it): "3", "2", "1", then "GO!".
    static const char* Label(float remaining);

    Action<> OnGoAction;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    struct Held {
        Ref<CarController> car;
        std::vector<Ref<BaseAIControl>> drivers; // switched off while held, so none thinks itself stuck
        bool pursuer = false;
    };

    float Elapsed() const;
    void HoldEveryCar();
    void Release(bool pursuers);
    Held* HeldOf(const CarController& car);

    std::vector<Held> held_;
    bool started_ = false;
    bool pursuersFree_ = false;
    float goAt_ = 0.0f;
    const char* shown_ = nullptr;
};

} // namespace crumple
