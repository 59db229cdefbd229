#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/RunHarness/Autopilot.h"
#include "game/Scripts/GamePlay/Race/RacePlaces.h"
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cstdio>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RaceGhost)

namespace {

// A scene name becomes part of a path: only plain names may.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // Dots and slashes are refused, so a name such as ../x cannot step out of the ghost folder.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

} // namespace

// An empty result switches off loading and saving, while the run is still recorded in memory.
std::filesystem::path RaceGhost::FileFor(const std::string& scene) {
    if (!PlainName(scene)) return {};
    return KeyValueStore::DefaultDirectory() / kFolder / (scene + ".jsonl");
}

void RaceGhost::Start() {
    const std::string scene = gameObject()->scene() ? gameObject()->scene()->name() : std::string();
    file_ = FileFor(scene);
    if (file_.empty())
        Log::Error("RaceGhost: the scene name \"{0}\" cannot name a ghost file; no ghost", scene);
    // Filled in before LoadBest, which checks the stored header against these values.
    run_.header.scene = scene;
    run_.header.fixedDeltaTime = Time::fixedDeltaTime();
    LoadBest();
    // Hidden until the first LateUpdate decides whether there is a ghost to show.
    if (GameObject* ghost = Car.get()) ghost->SetActive(false);
    // Before any fixed step, so the run and the ghost both start at the level's first step.
    AttachToPlayer();
    WatchGoal();
}

// An authored goal is kept. With no goal in the scene nothing is subscribed, and the run ends only
// if Finish is called directly.
void RaceGhost::WatchGoal() {
    if (!Places) {
        auto all = FindObjectsOfType<RacePlaces>();
        if (!all.empty()) Places = all.front();
    }
    // The run ends in the step the player crosses: a level may close right after it.
    if (RacePlaces* places = Places.get())
        finishSubscription_ = places->OnPlayerFinished.Add([this](int) { Finish(); }, this);
}

void RaceGhost::LoadBest() {
    if (file_.empty()) return;
    std::error_code ec;
    // Only nothing at all is "none yet": a link to nothing or a pipe there is reported by the reader.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
        Log::Info("RaceGhost: no best run stored yet ({0})", file_.string());
        return;
    }
    std::string error;
    std::optional<DriveRecording> loaded = DriveRecording::Load(file_.string(), error);
    if (!loaded) {
        Log::Error("RaceGhost: the stored best run is unusable, no ghost this time: {0}", error);
        return;
    }
    if (loaded->steps.empty() || loaded->header.scene != run_.header.scene) {
        Log::Error("RaceGhost: {0}: holds no run of {1}; no ghost this time", file_.string(),
                   run_.header.scene);
        return;
    }
    if (loaded->header.fixedDeltaTime != run_.header.fixedDeltaTime)
        Log::Error("RaceGhost: {0}: recorded at {1} s per step, this run steps {2} s; the ghost runs at "
                   "another pace",
                   file_.string(), loaded->header.fixedDeltaTime, run_.header.fixedDeltaTime);
    Log::Info("RaceGhost: racing the best run of {0} ({1:.2f} s, {2})", run_.header.scene, Seconds(*loaded),
              file_.string());
    best_ = std::move(loaded);
}

void RaceGhost::AttachToPlayer() {
    if (car_) return;
    CarController* car = Autopilot::PlayerCar();
    if (!car) return;
    car_ = car;
    run_.header.car = car->name();
    if (auto starts = FindObjectsOfType<RaceStart>(); !starts.empty()) start_ = starts.front();
    subscription_ = car->OnControlsSampled.Add([this, car](const CarControls&) { Record(*car); }, this);
}

void RaceGhost::FixedUpdate() {
    // A car spawned after the start is recorded from its first step here, the same step on every try.
    AttachToPlayer();
}

void RaceGhost::Record(CarController& car) {
    // Runs are recorded and raced from "go": a run of a level without a countdown, or one kept before the
    // level had one, lines up with the player's start all the same.
    if (const RaceStart* start = start_.get(); start && !start->Started()) return;
    ++step_;
    if (finished_ || tooLong_) return;
    if (Seconds(run_) >= MaxRunSeconds) {
        tooLong_ = true;
        run_.steps.clear();
        return;
    }
    DriveRecordingStep s;
    s.step = step_;
    s.t = Time::timeSinceLevelLoad();
    s.controls = car.SampledControls();
    Rigidbody* body = car.RB();
    s.position = body ? body->position() : car.transform()->position();
    s.rotation = body ? body->rotation() : car.transform()->rotation();
    run_.steps.push_back(s);
}

std::optional<std::pair<Vector3, Quaternion>> RaceGhost::StepPose() const {
    if (!best_) return std::nullopt;
    const auto& steps = best_->steps;
    // Before the first sample step_ is -1 and gives pose 0; with 300 recorded steps, step 450
    // gives pose 299.
    const size_t i = static_cast<size_t>(std::clamp<long>(step_, 0, static_cast<long>(steps.size()) - 1));
    return std::make_pair(steps[i].position, steps[i].rotation);
}

void RaceGhost::LateUpdate() {
    GameObject* ghost = Car.get();
    if (!ghost) return;
    // The ghost leaves once its run is over rather than parking on the goal line.
    showing_ = best_.has_value() && step_ < static_cast<long>(best_->steps.size()) &&
               KeyValueStore::Shared().GetInt(kEnabledKey, 1) != 0;
    if (ghost->activeSelf() != showing_) ghost->SetActive(showing_);
    // ShowAt dereferences best_ and Car, which are both known to be present past this point.
    if (!showing_) return;
    // The share of the current fixed step already elapsed: 0.005 s accumulated of a 0.02 s step
    // gives 0.25. Without an engine the pose at the start of the step is drawn.
    float alpha = 0.0f;
    if (Engine* engine = Engine::TryCurrent(); engine && engine->time().fixedDeltaTime > 0.0f)
        alpha = std::clamp(
            static_cast<float>(engine->time().fixedAccumulator / engine->time().fixedDeltaTime), 0.0f, 1.0f);
    ShowAt(step_, alpha);
}

void RaceGhost::ShowAt(long step, float alpha) {
    // After step s ran, the cars are drawn between their poses at the start of s and of s + 1.
    const auto& steps = best_->steps;
    // At the last step both ends clamp to the same pose, so the ghost stands still there instead
    // of reading past the end.
    const long last = static_cast<long>(steps.size()) - 1;
    const DriveRecordingStep& from = steps[static_cast<size_t>(std::clamp<long>(step, 0, last))];
    const DriveRecordingStep& to = steps[static_cast<size_t>(std::clamp<long>(step + 1, 0, last))];
    if (step < 0) alpha = 0.0f;
    Car->transform()->SetPositionAndRotation(Vector3::Lerp(from.position, to.position, alpha),
                                             Quaternion::Slerp(from.rotation, to.rotation, alpha));
}

bool RaceGhost::Finish() {
    if (finished_) return false;
    finished_ = true;
    if (tooLong_) Log::Info("RaceGhost: a run over {0} s is not kept", MaxRunSeconds);
    if (file_.empty() || tooLong_ || run_.steps.empty()) return false;
    // Scripted, replayed, autopilot and headless runs race the stored best but never replace it.
    if (!Application::IsPlayersOwnRun()) {
        Log::Info("RaceGhost: {0:.2f} s, not the player's own run; the best is left as it is", Seconds(run_));
        return false;
    }
    if (best_ && Seconds(*best_) <= Seconds(run_)) {
        Log::Info("RaceGhost: {0:.2f} s, the best stays {1:.2f} s", Seconds(run_), Seconds(*best_));
        return false;
    }
    std::string error;
    if (!SaveRun(error)) {
        Log::Error("RaceGhost: {0}: the best run could not be saved: {1}", file_.string(), error);
        return false;
    }
    Log::Info("RaceGhost: new best run of {0}: {1:.2f} s ({2})", run_.header.scene, Seconds(run_),
              file_.string());
    return true;
}

bool RaceGhost::SaveRun(std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Written beside the file and renamed over it, so a crash leaves the old best or the new one.
    OutputFile out;
    if (!out.Open(file_.string(), false, error)) return false;
    out.Write(DriveRecording::FormatHeader(run_.header));
    long step = 0;
    for (DriveRecordingStep s : run_.steps) {
        s.step = step++; // the file counts from the level's first step
        out.Write(DriveRecording::FormatStep(s));
    }
    return out.Close(error);
}

void RaceGhost::OnDestroy() {
    // A handle of -1 means nothing was subscribed, for example when no goal or player car was
    // found.
    if (Places && finishSubscription_ >= 0) Places->OnPlayerFinished.Remove(finishSubscription_);
    finishSubscription_ = -1;
    if (car_ && subscription_ >= 0) car_->OnControlsSampled.Remove(subscription_);
    subscription_ = -1;
}

} // namespace crumple
