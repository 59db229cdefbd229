/*
 * Turns the state of a CarController into sound: engine pitch and band volumes, turbo, boost, wind
 * and one-shot effects. Setup subscribes handlers to the car's events and adds a per-frame updater
 * only for a source that is usable, and for turbo and boost only if the car has that feature.
 * SetupEngineSources fills the source list and band bounds in run_, which UpdateEngine then reads
 * each frame to choose between one pitched source and a cross-fade of several. OnDestroy takes the
 * event handlers off the car again.
 */
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarSFX.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {
namespace {
// Rev-band bounds (upper rpm fraction of each engine source) for three and for two clips.
const std::vector<float> kThreeBands{0.3f, 0.6f, 1.0f};
// Each bound belongs to the engine source at the same index, so the order here must match the
// low-to-high order in which SetupEngineSources collects the clips.
const std::vector<float> kTwoBands{0.3f, 1.0f};
constexpr float kBlowOffMinTurbo = 0.2f;
constexpr float kBlowOffMaxThrottle = 0.2f;

bool EffectivelyZero(float v) {
    return Mathf::Approximately(v, 0.0f);
}
} // namespace

// Null when there is no vehicle or it is not a car, which is why the updaters test the result
// before using it.
CarController* CarSFX::Car() const {
    return dynamic_cast<CarController*>(_Vehicle.get());
}

// Not clamped: with limits of 1000 and 7000, 2500 rpm gives 0.25, but a speed below idle gives a
// negative value. UpdateEngine clamps it.
float CarSFX::RpmFraction() const {
    CarController* car = Car();
    if (!car) return 0.0f;
    float range = car->Engine.MaxRPM - car->Engine.MinRPM;
    return range != 0.0f ? (car->EngineRPM() - car->Engine.MinRPM) / range : 0.0f;
}

bool CarSFX::SingleSourceMode() const {
    return run_.EngineSources.empty() && IsUsable(EngineSourceRef);
}

// ---- set-up ----------------------------------------------------------------------------------------

void CarSFX::Setup() {
    // The base has to run first, since Car() depends on the vehicle it finds and it may disable
    // this component.
    VehicleSFX::Setup();
    if (!enabled()) return; // the base found no vehicle and said so
    CarController* car = Car();
    if (!car) {
        Log::Error("[{0}] CarSFX without CarController in parent", name());
        SetEnabled(false);
        return;
    }
    // When the car lacks the feature, the source is stopped once here, because no updater will be
    // registered to silence it later.
    if (BoostSource) {
        if (car->Engine.EnableBoost && IsUsable(BoostSource))
            UpdateAction.Add(this, &CarSFX::UpdateBoost);
        else
            BoostSource->Stop();
    }
    if (TurboSource) {
        if (car->Engine.EnableTurbo && IsUsable(TurboSource))
            UpdateAction.Add(this, &CarSFX::UpdateTurbo);
        else
            TurboSource->Stop();
    }
    // Registered with this component as owner, the key by which OnDestroy removes them.
    car->BackFireAction.Add(this, &CarSFX::OnBackFire);
    car->OnStartEngineAction.Add(this, &CarSFX::StartEngine);
    car->OnStopEngineAction.Add(this, &CarSFX::StopEngine);
    if (IsUsable(EngineSourceRef)) {
        SetupEngineSources();
        UpdateAction.Add(this, &CarSFX::UpdateEngine);
    }
    if (IsUsable(SpeedWindSource)) UpdateAction.Add(this, &CarSFX::UpdateWindEffect);
}

void CarSFX::SetupEngineSources() {
    // Missing clips are skipped, so low and high without medium make two bands that meet at 0.3. A
    // single clip gets no bounds, and UpdateEngine then varies only its pitch.
    std::vector<AudioClipPtr> clips;
    for (const AudioClipPtr* c : {&LowEngineClip, &MediumEngineClip, &HighEngineClip})
        if (*c) clips.push_back(*c);
    if (clips.size() == 3)
        run_.EngineSourcesRanges = kThreeBands;
    else if (clips.size() == 2)
        run_.EngineSourcesRanges = kTwoBands;
    AudioSource* ref = EngineSourceRef.get();
    for (size_t i = 0; i < clips.size(); ++i) {
        AudioSource* source = nullptr;
        // A clip the reference already holds reuses that source; the others get a copy of its
        // object under the same parent.
        if (clips[i] == ref->clip()) {
            source = ref;
            ref->transform()->SetAsLastSibling();
        } else {
            GameObject* copy = Instantiate(*ref->gameObject(), ref->transform()->parent());
            source = copy ? copy->GetComponent<AudioSource>() : nullptr;
            if (!source) continue;
            source->SetClip(clips[i]);
            source->Play();
        }
        source->gameObject()->name = fmt::format("Engine source ({0})", i);
        run_.EngineSources.push_back(source);
    }
    bool refUsed = std::any_of(run_.EngineSources.begin(), run_.EngineSources.end(),
                               [ref](const Ref<AudioSource>& s) { return s.get() == ref; });
    // Once every clip has its own copy, the reference was only a template and would sound on top
    // of them. Without clips it stays, as the lone engine source.
    if (!clips.empty() && !refUsed) Destroy(ref);
    // With the engine off, UpdateEngine glides the pitch down from its current value. Starting at
    // zero avoids hearing that glide from the preset pitch when the car appears.
    if (!Car()->EngineIsOn()) {
        if (run_.EngineSources.empty()) ref->pitch = 0.0f;
        for (auto& s : run_.EngineSources)
            if (s) s->pitch = 0.0f;
    }
}

// Without the removal, the car could still call handlers on this destroyed component.
void CarSFX::OnDestroy() {
    VehicleSFX::OnDestroy();
    if (CarController* car = Car()) {
        car->BackFireAction.RemoveOwner(this);
        car->OnStartEngineAction.RemoveOwner(this);
        car->OnStopEngineAction.RemoveOwner(this);
    }
}

// ---- events ----------------------------------------------------------------------------------------

void CarSFX::StartEngine(float) {
    // The start delay passed with the event is ignored; the clip plays as soon as starting begins.
    if (StartEngineClip && OtherEffectsSource) OtherEffectsSource->PlayOneShot(StartEngineClip);
}

void CarSFX::StopEngine() {
    if (StopEngineClip && OtherEffectsSource) OtherEffectsSource->PlayOneShot(StopEngineClip);
}

void CarSFX::OnBackFire() {
    if (BackFireClips.empty() || !OtherEffectsSource) return;
    const AudioClipPtr& clip = BackFireClips[Random::RangeI(0, static_cast<int>(BackFireClips.size()))];
    OtherEffectsSource->PlayOneShot(clip);
}

// ---- rules ----------------------------------------------------------------------------------------

// Full inside its band; fading in over the 0.2 below the previous source's bound and out over the 0.3
// above its own.
float CarSFX::EngineBandVolume(size_t index, float t, const std::vector<float>& ranges) {
    // With three bands, the second source at 0.2 gets (0.2 - 0.3 + 0.2) / 0.2 = 0.5.
    if (index > 0 && index - 1 < ranges.size() && t < ranges[index - 1])
        return std::clamp((t - ranges[index - 1] + kEngineFadeIn) / kEngineFadeIn, 0.0f, 1.0f);
    // The first source at 0.45 gets (0.3 + 0.3 - 0.45) / 0.3 = 0.5, while the second is already
    // full, so neighbours overlap without a gap. A last band bounded at 1.0 does not fade out, as
    // the caller clamps the revs to 1.
    if (index < ranges.size() && t > ranges[index])
        return std::clamp((ranges[index] + kEngineFadeOut - t) / kEngineFadeOut, 0.0f, 1.0f);
    return 1.0f;
}

// From 10 to 50, a speed of 20 gives 0.25. Equal bounds would divide by zero and so count as not
// started.
float CarSFX::WindLevel(float speed, float startSpeed, float maxSpeed, bool& started) {
    started = false;
    if (startSpeed == maxSpeed) return 0.0f;
    float f = (speed - startSpeed) / (maxSpeed - startSpeed);
    started = f > 0.0f;
    return std::clamp(f, 0.0f, 1.0f);
}

// ---- per frame -------------------------------------------------------------------------------------

void CarSFX::UpdateEngine() {
    CarController* car = Car();
    if (!car) return;
    auto& sources = run_.EngineSources;
    bool list = sources.size() >= 2;
    // One engine clip is driven like the lone reference source: its pitch follows the revs.
    AudioSource* single = SingleSourceMode()    ? EngineSourceRef.get()
                          : sources.size() == 1 ? sources[0].get()
                                                : nullptr;
    if (car->EngineIsOn()) {
        float t = std::clamp(RpmFraction(), 0.0f, 1.0f);
        float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * t;
        if (single) {
            single->pitch = pitch;
            return;
        }
        if (!list) return;
        const auto& r = run_.EngineSourcesRanges;
        for (size_t i = 0; i < sources.size(); ++i) {
            AudioSource* s = sources[i].get();
            if (!s) continue;
            s->pitch = pitch;
            float volume = EngineBandVolume(i, t, r);
            // Set before Play, so a source that comes back into its band starts at its faded
            // level.
            s->volume = volume;
            if (EffectivelyZero(volume) && s->isPlaying())
                s->Stop();
            else if (volume > 0.0f && !s->isPlaying())
                s->Play();
        }
        return;
    }
    // Engine off: the pitch glides down to where the dying revs put it; every band but the first falls
    // silent.
    float minRpm = car->Engine.MinRPM;
    // This branch also covers starting: the car raises its revs from zero while EngineIsOn is
    // still false, so the pitch climbs towards MinEnginePitch. At half the idle speed the target
    // is half of it.
    float target = MinEnginePitch * std::clamp(minRpm != 0.0f ? car->EngineRPM() / minRpm : 0.0f, 0.0f, 1.0f);
    // Limits the glide to one unit of pitch per second, so a pitch of 0.6 takes 0.6 s to reach
    // zero even though StopEngine drops the revs at once.
    float step = Time::deltaTime();
    if (single) {
        single->pitch = Mathf::MoveTowards(single->pitch, target, step);
        return;
    }
    if (!list) return;
    if (sources[0]) sources[0]->pitch = Mathf::MoveTowards(sources[0]->pitch, target, step);
    for (size_t i = 1; i < sources.size(); ++i) {
        AudioSource* s = sources[i].get();
        if (!s) continue;
        s->pitch = target;
        if (s->isPlaying()) s->Stop();
    }
}

void CarSFX::UpdateTurbo() {
    CarController* car = Car();
    if (!car || !car->Engine.EnableTurbo || !IsUsable(TurboSource)) return;
    float turbo = std::clamp(car->CurrentTurbo(), 0.0f, 1.0f);
    TurboSource->volume = turbo * MaxTurboVolume;
    TurboSource->pitch = MinTurboPith + turbo * (MaxTurboPith - MinTurboPith);
    // The car lets its turbo decay under these same conditions, so the pressure is often still
    // above the minimum when the throttle closes.
    bool lifted = car->CurrentAcceleration() < kBlowOffMaxThrottle || car->ChangeGearTimer() > 0.0f;
    float now = Time::realtimeSinceStartup();
    // The lifted state lasts for many frames; without the minimum gap the blow-off would start
    // again on each of them until the pressure fell to 0.2.
    if (car->CurrentTurbo() > kBlowOffMinTurbo && lifted &&
        now - run_.LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
        if (OtherEffectsSource)
            OtherEffectsSource->PlayOneShot(TurboBlowOffClip, MaxBlowOffVolume * car->CurrentTurbo());
        run_.LastBlowOffTime = now;
    }
}

void CarSFX::UpdateBoost() {
    CarController* car = Car();
    if (!car || !car->Engine.EnableBoost || !IsUsable(BoostSource)) return;
    // Testing isPlaying makes Play and Stop act only on a change, instead of restarting the clip
    // every frame of the boost.
    if (car->InBoost() && !BoostSource->isPlaying()) BoostSource->Play();
    if (!car->InBoost() && BoostSource->isPlaying()) BoostSource->Stop();
}

void CarSFX::UpdateWindEffect() {
    CarController* car = Car();
    AudioSource* wind = SpeedWindSource.get();
    if (!car || !wind) return;
    // Tested every frame, so the wind stops as soon as the car is no longer the player's.
    if (!car->IsPlayerVehicle()) {
        if (wind->isPlaying()) wind->Stop();
        return;
    }
    bool started = false;
    // Below the start speed the level is 0, which mutes a source that is already running; one
    // level drives both volume and pitch.
    float a = WindLevel(car->CurrentSpeed(), WindSoundStartSpeed, WindSoundMaxSpeed, started);
    if (started && !wind->isPlaying()) wind->Play(); // never stopped here
    wind->volume = a;
    wind->pitch = WindSoundStartPitch + a * (WindSoundMaxPitch - WindSoundStartPitch);
}

// Lists the configurable fields after those of the base; the state in run_ is left out, since
// Setup and the updaters build it at run time.
void CarSFX::Fields(FieldSet<CarSFX>& f) {
    f.Base<VehicleSFX>();
    f.Add("EngineSourceRef", &CarSFX::EngineSourceRef);
    f.Add("StartEngineClip", &CarSFX::StartEngineClip);
    f.Add("StopEngineClip", &CarSFX::StopEngineClip);
    f.Add("LowEngineClip", &CarSFX::LowEngineClip);
    f.Add("MediumEngineClip", &CarSFX::MediumEngineClip);
    f.Add("HighEngineClip", &CarSFX::HighEngineClip);
    f.Add("MinEnginePitch", &CarSFX::MinEnginePitch);
    f.Add("MaxEnginePitch", &CarSFX::MaxEnginePitch);
    f.Add("TurboSource", &CarSFX::TurboSource);
    f.Add("TurboBlowOffClip", &CarSFX::TurboBlowOffClip);
    f.Add("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume);
    f.Add("MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds);
    f.Add("MaxTurboVolume", &CarSFX::MaxTurboVolume);
    f.Add("MinTurboPith", &CarSFX::MinTurboPith);
    f.Add("MaxTurboPith", &CarSFX::MaxTurboPith);
    f.Add("BoostSource", &CarSFX::BoostSource);
    f.Add("BackFireClips", &CarSFX::BackFireClips);
    f.Add("SpeedWindSource", &CarSFX::SpeedWindSource);
    f.Add("WindSoundStartSpeed", &CarSFX::WindSoundStartSpeed);
    f.Add("WindSoundMaxSpeed", &CarSFX::WindSoundMaxSpeed);
    f.Add("WindSoundStartPitch", &CarSFX::WindSoundStartPitch);
    f.Add("WindSoundMaxPitch", &CarSFX::WindSoundMaxPitch);
}

CRUMPLE_REGISTER_COMPONENT(CarSFX)

} // namespace crumple
