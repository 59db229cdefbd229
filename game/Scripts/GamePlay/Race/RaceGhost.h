#pragma once
// The player's best run of a Race level, raced against on the next try. From the race's "go" (the level's
// start when it has no countdown) it records the player's car (the drive-recording format, one pose per fixed
// step); when the player crosses the goal the run replaces the stored best if it took fewer seconds and was
// the player's own (not scripted, replayed, on the autopilot or headless). The stored best is drawn as the
// authored `Car` object (a body mesh with a see-through material, no collider) at the recorded pose of the
// same fixed step, blended between steps for drawing like the physics bodies are. Stored in the user's data
// folder as ghosts/<scene>.jsonl; the int key "GhostEnabled" (default 1) set to 0 hides the ghost; recording
// goes on.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "game/RunHarness/DriveRecording.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include <filesystem>
#include <optional>
#include <string>

namespace crumple {

class CarController;
class RaceStart;

class RaceGhost : public Behaviour {
    CRUMPLE_COMPONENT(RaceGhost)
public:
    static constexpr const char* kEnabledKey = "GhostEnabled";
    static constexpr const char* kFolder = "ghosts";

    Ref<GameObject> Car;    // authored: what is drawn (hidden while there is no ghost to show)
    Ref<RacePlaces> Places; // authored: the goal; none = the scene's first RacePlaces
    // A longer run is not kept, so a ghost file stays far below the largest file read back (64 MB); half an
    // hour is about 17 MB.
    float MaxRunSeconds = 1800.0f;

    static void Fields(FieldSet<RaceGhost>& f) {
        f.Add("Car", &RaceGhost::Car);
        f.Add("Places", &RaceGhost::Places);
        f.Add("MaxRunSeconds", &RaceGhost::MaxRunSeconds);
    }

    // ghosts/<scene>.jsonl in the user's data folder; empty for a scene name that is not a plain file name.
    static std::filesystem::path FileFor(const std::string& scene);

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Ends the run: keeps it as the level's best when it is faster than the stored one. True when it did.
    bool Finish();

    // The stored best raced against (none: no file, an unreadable one, or switched off).
    const std::optional<DriveRecording>& best() const { return best_; }
    bool showing() const { return showing_; }
    // The ghost's pose at the player's current fixed step (the last recorded pose once the run is over).
    std::optional<std::pair<Vector3, Quaternion>> StepPose() const;
    const DriveRecording& run() const { return run_; }
    bool finished() const { return finished_; }

    static double Seconds(const DriveRecording& r) {
        return r.steps.size() * double(r.header.fixedDeltaTime);
    }

private:
    void LoadBest();
    void AttachToPlayer();
    void WatchGoal();
    void Record(CarController& car);
    void ShowAt(long step, float alpha);
    bool SaveRun(std::string& error) const;

    Ref<CarController> car_;
    Ref<RaceStart> start_;
    int subscription_ = -1;
    int finishSubscription_ = -1;
    std::filesystem::path file_;
    DriveRecording run_;
    std::optional<DriveRecording> best_;
    long step_ = -1; // the player's car's last sampled step
    bool showing_ = false;
    bool finished_ = false;
    bool tooLong_ = false;
};

} // namespace crumple
