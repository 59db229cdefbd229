/*
 * Blocks the control of cars and switches off their AI drivers at the start, then gives both back
 * in two batches as the level clock passes the countdown and the pursuers' extra wait. The fixed
 * step holds and releases through the shared held_ list, which records what was taken so that only
 * that is returned. The frame update works out the label and tones from the same clock, apart from
 * the release itself.
 */
#include "game/Scripts/GamePlay/Race/RaceStart.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "game/Scripts/GamePlay/AI/BaseAIControl.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/Utils/Exts/OtherExtentions.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RaceStart)

void RaceStart::Fields(FieldSet<RaceStart>& f) {
    f.Add("CountdownText", &RaceStart::CountdownText);
    f.Add("Source", &RaceStart::Source);
    f.Add("BeepClip", &RaceStart::BeepClip);
    f.Add("GoClip", &RaceStart::GoClip);
    f.Add("CountdownSeconds", &RaceStart::CountdownSeconds);
    f.Add("PursuerHeadStart", &RaceStart::PursuerHeadStart);
    f.Add("GoShownSeconds", &RaceStart::GoShownSeconds);
}

RaceStart* RaceStart::Find() {
    auto starts = FindObjectsOfType<RaceStart>();
    return starts.empty() ? nullptr : starts.front();
}

const char* RaceStart::Label(float remaining) {
    if (remaining <= 0.0f) return "GO!";
    static constexpr const char* kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Rounding up makes 2.4 s left read "3" and 0.2 s read "1"; above 9 s the label stays at "9".
    // The return above keeps n at 1 or more, so the index never drops below 0.
    const int n = static_cast<int>(std::ceil(remaining));
    return kNumbers[std::min(n, 9) - 1];
}

float RaceStart::Elapsed() const {
    return static_cast<float>(Time::timeSinceLevelLoad());
}

float RaceStart::RaceTime() const {
    return started_ ? static_cast<float>(Time::time()) - goAt_ : 0.0f;
}

float RaceStart::LevelTime() {
    return LevelTime(Find());
}

float RaceStart::LevelTime(const RaceStart* start) {
    const GameController* game = GameController::Instance();
    double at = game && game->LevelEnded() ? game->LevelEndedAt() : Time::timeSinceLevelLoad();
    // The level clock includes the countdown: an end at 63 s after a 3 s countdown gives 60 s.
    // During the countdown the difference is negative and the clamp below gives 0.
    if (start) at -= start->CountdownSeconds;
    return static_cast<float>(std::max(0.0, at));
}

void RaceStart::Start() {
    HoldEveryCar();
}

// Cars and drivers appear during the first steps too (the autopilot brings its own driver): every step
// until "go" picks up the ones not yet held.
void RaceStart::FixedUpdate() {
    if (!started_) {
        if (Elapsed() < CountdownSeconds) {
            HoldEveryCar();
            return;
        }
        started_ = true;
        goAt_ = static_cast<float>(Time::time());
        Release(false);
        // Comes last, so handlers already find Started() true and the non-pursuing cars released.
        OnGoAction.Invoke();
    }
    // Not an else branch: with no head start the pursuers go in the same step as the rest.
    if (!pursuersFree_ && Elapsed() >= CountdownSeconds + PursuerHeadStart) {
        pursuersFree_ = true;
        Release(true);
    }
}

RaceStart::Held* RaceStart::HeldOf(const CarController& car) {
    for (Held& h : held_)
        if (h.car.get() == &car) return &h;
    return nullptr;
}

void RaceStart::HoldEveryCar() {
    for (CarController* car : FindObjectsOfType<CarController>()) {
        Held* held = HeldOf(*car);
        if (!held) {
            if (car->BlockControl) continue; // held by its author: not ours to let go
            car->BlockControl = true;
            held_.push_back({car, {}, car->GetComponent<PursuitAIControl>() != nullptr});
            held = &held_.back();
        }
        for (BaseAIControl* driver : car->GetComponents<BaseAIControl>()) {
            // A driver found switched off is not recorded, so the release leaves it off.
            if (!driver->enabled()) continue;
            driver->SetEnabled(false);
            held->drivers.emplace_back(driver);
        }
    }
}

void RaceStart::Release(bool pursuers) {
    for (Held& h : held_) {
        if (h.pursuer != pursuers) continue;
        if (CarController* car = h.car.get()) car->BlockControl = false;
        for (const Ref<BaseAIControl>& driver : h.drivers)
            if (driver) driver->SetEnabled(true);
    }
}

void RaceStart::Update() {
    const float remaining = CountdownSeconds - Elapsed();
    const bool visible = remaining > -GoShownSeconds;
    Text* label = CountdownText.get();
    if (label) OtherExtentions::SetActive(label, visible);
    if (!visible) return;
    const char* text = Label(remaining);
    // Comparing pointers is enough, since each text comes from a single literal. It makes a tone
    // play once per change instead of every frame.
    if (text == shown_) return;
    shown_ = text;
    if (label) label->text = text;
    AudioSource* source = Source.get();
    const auto& clip = remaining <= 0.0f ? GoClip : BeepClip;
    if (source && clip) source->PlayOneShot(clip);
}

} // namespace crumple
