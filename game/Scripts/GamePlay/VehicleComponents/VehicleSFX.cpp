/*
 * Turns a vehicle's motion and contacts into sound: tyre loops, suspension knocks, impacts,
 * scraping and breaking glass. Setup finds the vehicle and subscribes the handlers for tyres,
 * impacts and scraping where the matching source is usable. Tyre and scrape loops work in two
 * stages: wheels and contacts record what happened, and the per-frame handlers turn that into
 * volume, pitch, start and stop. Knocks, impacts and glass are one-shots held back by cooldowns.
 * The shared run-time maps tie ground types and clips to their sources, and OnDestroy stops those
 * sources and unsubscribes from the vehicle.
 */
#include "game/Scripts/GamePlay/VehicleComponents/VehicleSFX.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Damage/GlassDO.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"
#include "game/Scripts/Utils/Exts/MaskExtentions.h"
#include <algorithm>

namespace crumple {
namespace {
constexpr float kQuietStartSeconds = 0.5f; // no knocks while the car settles after the level loads
constexpr float kFullSpeedSound = 30.0f;   // m/s at which rolling and scraping reach full level
constexpr float kSkidSlip = 0.9f;          // normalised slip from which the skid clip plays
constexpr float kSkidLevelOffset = 0.5f;   // skid level = slip - this
constexpr float kVolumeFollowRate = 10.0f; // 1/s: tyre loop volume approach
constexpr float kTyreMinPitch = 0.7f, kTyrePitchRange = 0.5f;
constexpr float kKnockVolumeOffset = 0.4f;
constexpr float kSuspensionMeasureScale = 10.0f;
constexpr float kMaxCollisionDivider = 40.0f;
constexpr float kMinScrapeSpeed = 1.0f;             // m/s of the vehicle
constexpr float kMinSqrScrapeRelativeSpeed = 25.0f; // (5 m/s)² against a moving body
constexpr float kScrapeMinPitch = 0.4f, kScrapePitchRange = 0.8f;
constexpr float kShardsCooldown = 0.5f; // s of real time per shard type

// The tyre volume closes in on zero by fractions, so an exact comparison could keep an inaudible
// loop playing.
bool EffectivelyZero(float v) {
    return Mathf::Approximately(v, 0.0f);
}
} // namespace

// ---- set-up ----------------------------------------------------------------------------------------

bool VehicleSFX::IsUsable(const Ref<AudioSource>& source) {
    return source && source->gameObject()->activeInHierarchy();
}

AudioSource* VehicleSFX::AddSourceLike(const AudioSource& reference) {
    // The new source goes on the reference's object, so it moves with it; clip, volume and pitch
    // are not copied and are left to the caller.
    auto* source = reference.gameObject()->AddComponent<AudioSource>();
    // Start-up and placement as authored on the reference; a surface or scrape met later loops and is
    // heard like the ones authored.
    source->playOnAwake = reference.playOnAwake;
    source->spatialBlend = reference.spatialBlend;
    source->loop = reference.loop;
    source->minDistance = reference.minDistance;
    source->maxDistance = reference.maxDistance;
    source->dopplerLevel = reference.dopplerLevel;
    source->priority = reference.priority;
    source->group = reference.group;
    return source;
}

bool VehicleSFX::FindVehicle() {
    // Looked up on demand and kept, so the listener methods do not depend on Start having run.
    if (!_Vehicle) _Vehicle = GetComponentInParent<VehicleController>(true);
    return static_cast<bool>(_Vehicle);
}

void VehicleSFX::Start() {
    Setup();
}

void VehicleSFX::Setup() {
    if (!FindVehicle()) {
        Log::Error("[{0}] VehicleSFX without VehicleController in parent", name());
        SetEnabled(false);
        return;
    }
    VehicleController* vehicle = _Vehicle.get();
    // Usability is tested once here: a source that is inactive now stays unconnected even if it is
    // activated later.
    if (IsUsable(OtherEffectsSource)) vehicle->CollisionAction.Add(this, &VehicleSFX::PlayCollisionSound);
    if (IsUsable(WheelsEffectSourceRef)) {
        AudioSource* ref = WheelsEffectSourceRef.get();
        ref->volume = 0.0f;
        if (ref->clip()) {
            // The authored source serves the ground type whose idle clip it already holds; other
            // ground types get a source of their own when a wheel first meets them.
            auto it = std::find_if(GroundSounds.begin(), GroundSounds.end(),
                                   [&](const GroundSound& g) { return g.IdleGroundClip == ref->clip(); });
            if (it != GroundSounds.end()) {
                it->Source = ref;
                // The map points into GroundSounds, so that list must not grow, shrink or be
                // reordered from here on.
                run_.WheelSounds[it->GroundType] = &*it;
            }
        } else {
            ref->Stop();
        }
        UpdateAction.Add(this, &VehicleSFX::UpdateWheels);
    }
    if (IsUsable(FrictionEffectSourceRef)) {
        AudioSource* ref = FrictionEffectSourceRef.get();
        // Filed under its own clip, so a scrape that picks this clip reuses the authored source
        // instead of adding one.
        run_.FrictionSounds[ref->clip().get()] = FrictionSoundData{ref, Time::time()};
        ref->Stop();
        UpdateAction.Add(this, &VehicleSFX::UpdateFrictions);
        vehicle->CollisionStayAction.Add(this, &VehicleSFX::PlayCollisionStayAction);
    }
    SubscribeToGlass();
}

// Breaking panes raise their shattering cue; the vehicle's sound plays it.
void VehicleSFX::SubscribeToGlass() {
    // Passing this as the owner is what lets OnDestroy remove the lambda again.
    for (GlassDO* glass : _Vehicle->GetComponentsInChildren<GlassDO>(true))
        glass->GlassShardsAction.Add([this](GlassShardsType type, Vector3 at) { PlayGlassShards(type, at); },
                                     this);
}

void VehicleSFX::OnDestroy() {
    // Added sources sit on the reference's object, which can stay after this component goes, so
    // the loops are stopped by hand.
    for (auto& [type, sound] : run_.WheelSounds)
        if (sound->Source) sound->Source->Stop();
    for (auto& [clip, data] : run_.FrictionSounds)
        if (data.Source) data.Source->Stop();
    // The vehicle and its panes may outlive this component (a sound object removed, a detached door):
    // their events must not call into it.
    if (VehicleController* vehicle = _Vehicle.get()) {
        vehicle->CollisionAction.RemoveOwner(this);
        vehicle->CollisionStayAction.RemoveOwner(this);
        for (GlassDO* glass : vehicle->GetComponentsInChildren<GlassDO>(true))
            glass->GlassShardsAction.RemoveOwner(this);
    }
}

// ---- per frame and step ----------------------------------------------------------------------------

void VehicleSFX::Update() {
    ActionExtentions::SafeInvoke(UpdateAction);
}

void VehicleSFX::FixedUpdate() {
    UpdateSuspensionKnocks();
}

GroundSound* VehicleSFX::RegisterGroundSound(crumple::GroundType type) {
    if (GroundSounds.empty()) return nullptr;
    auto it = std::find_if(GroundSounds.begin(), GroundSounds.end(),
                           [type](const GroundSound& g) { return g.GroundType == type; });
    GroundSound* entry = it != GroundSounds.end() ? &*it : &GroundSounds.front();
    // The first entry standing in for an unlisted ground type may already play for another one: a copy
    // of it gets the new source, so both loops keep being updated.
    bool taken = std::any_of(run_.WheelSounds.begin(), run_.WheelSounds.end(),
                             [entry](const auto& kv) { return kv.second == entry; });
    // WheelSounds keeps this pointer, so FallbackSounds has to be a container whose elements stay
    // in place when it grows.
    if (taken) entry = &run_.FallbackSounds.emplace_back(*entry);
    AudioSource* source = AddSourceLike(*WheelsEffectSourceRef);
    source->Stop();
    source->volume = 0.0f;
    // A copied entry still carries the first one's source, slip and wheel count, so they are
    // replaced here; UpdateWheels fades the new silent source in.
    entry->Source = source;
    entry->Slip = 0.0f;
    entry->WheelsCount = 0;
    run_.WheelSounds[type] = entry;
    return entry;
}

void VehicleSFX::UpdateWheels() {
    if (!IsUsable(WheelsEffectSourceRef)) return;
    VehicleController* vehicle = _Vehicle.get();
    if (!vehicle) return;
    // First pass: wheels are pooled by ground type with their count and worst slip, so four wheels
    // on one type share one loop and a wheel on a second type adds another.
    for (const Ref<Wheel>& ref : vehicle->Wheels) {
        Wheel* wheel = ref.get();
        if (!wheel || wheel->IsDead()) continue;
        GroundConfigPtr ground = wheel->CurrentGroundConfig();
        crumple::GroundType type = ground ? ground->GroundType : crumple::GroundType::Default;
        auto found = run_.WheelSounds.find(type);
        GroundSound* entry = found != run_.WheelSounds.end() ? found->second : RegisterGroundSound(type);
        if (!entry) continue;
        entry->WheelsCount += 1;
        entry->Slip = std::max(entry->Slip, wheel->SlipNormalized());
    }
    float speed = vehicle->CurrentSpeed();
    float speedFactor = std::clamp(speed / kFullSpeedSound, 0.0f, 1.0f);
    // Fraction of the remaining gap closed per frame: 0.2 at 0.02 s, so a target of 0.5 gives 0.1,
    // then 0.18. The clamp prevents overshoot on frames longer than 0.1 s.
    float follow = std::clamp(Time::deltaTime() * kVolumeFollowRate, 0.0f, 1.0f);
    for (auto& [type, entry] : run_.WheelSounds) {
        AudioSource* source = entry->Source.get();
        if (!source) continue;
        bool skid = false;
        float level = TyreLevel(entry->Slip, speed, skid);
        const AudioClipPtr& clip = skid ? entry->SlipGroundClip : entry->IdleGroundClip;
        if (clip && clip != source->clip()) source->SetClip(clip);
        // The loop fades out when the vehicle stands still, when no live wheel is on this ground
        // or when the wanted clip is missing.
        float target = speedFactor != 0.0f && entry->WheelsCount != 0 && clip ? level : 0.0f;
        source->volume += (target - source->volume) * follow;
        // Pitch follows the smoothed volume, not the target, so it glides as well: volume 0.5
        // gives 0.95.
        source->pitch = kTyreMinPitch + kTyrePitchRange * std::clamp(source->volume, 0.0f, 1.0f);
        // Cleared for the next frame's pooling; otherwise the slip maximum could never fall and
        // the count would keep growing.
        entry->Slip = 0.0f;
        entry->WheelsCount = 0;
        bool silent = EffectivelyZero(source->volume);
        if (silent && source->isPlaying()) source->Stop();
        if (!silent && !source->isPlaying()) source->Play();
    }
}

void VehicleSFX::UpdateSuspensionKnocks() {
    if (Time::timeSinceLevelLoad() < kQuietStartSeconds) return;
    if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;
    VehicleController* vehicle = _Vehicle.get();
    if (!vehicle || !IsUsable(OtherEffectsSource)) return;
    // Only the wheel with the largest SuspensionPosDiff counts, so a landing on four wheels gives
    // at most one knock per step.
    Wheel* hardest = nullptr;
    for (const Ref<Wheel>& ref : vehicle->Wheels) {
        Wheel* wheel = ref.get();
        if (!wheel || wheel->IsDead()) continue;
        if (!hardest || wheel->SuspensionPosDiff() > hardest->SuspensionPosDiff()) hardest = wheel;
    }
    if (!hardest || !hardest->WheelCollider()) return;
    // Example: a difference of 0.6 with a suspension distance of 0.25 gives 0.6 * 0.25 * 10 = 1.5.
    float measure = hardest->SuspensionPosDiff() * hardest->WheelCollider()->suspensionDistance() *
                    kSuspensionMeasureScale;
    const AudioClipPtr* clip = nullptr;
    // Tested from the top down, so a missing clip hands the knock to the next lower level that has
    // one.
    if (measure >= HighSuspensionForce && HighSuspensionClip)
        clip = &HighSuspensionClip;
    else if (measure >= MediumSuspensionForce && MediumSuspensionClip)
        clip = &MediumSuspensionClip;
    else if (measure >= LowSuspensionForce && LowSuspensionClip)
        clip = &LowSuspensionClip;
    if (!clip) return;
    float now = Time::timeSinceLevelLoad();
    // The cooldown is kept per clip, so a hard knock can sound right after a soft one with a
    // different clip.
    auto last = run_.LastPlaySoundTime.find(clip->get());
    if (last != run_.LastPlaySoundTime.end() && last->second >= now - MinTimeBetweenSuspensionSounds) return;
    // The offset lifts soft knocks: a measure of 0.2 plays at 0.6, and 0.6 or more at full volume.
    OtherEffectsSource->PlayOneShot(*clip, std::clamp(measure + kKnockVolumeOffset, 0.0f, 1.0f));
    run_.LastPlaySoundTime[clip->get()] = now;
}

// ---- contacts --------------------------------------------------------------------------------------

AudioClipPtr VehicleSFX::GetClipForCollision(int layer, float magnitude, float& divider) const {
    // The first match wins, so the list order matters. Ranges include their minimum and exclude
    // their maximum: with 0 to 5 and 5 to 10, a hit of 5 takes the second.
    for (const ColissionEvent& e : CollisionEvents) {
        if (!MaskExtentions::LayerInMask(e.CollisionMask, layer)) continue;
        if (magnitude < e.MinMagnitudeCollision || magnitude >= e.MaxMagnitudeCollision) continue;
        // The range's upper bound becomes the volume scale, so a hit of 5 in a range up to 10
        // plays at half volume; an unbounded range has no usable bound and takes the default.
        divider = std::isinf(e.MaxMagnitudeCollision) ? DefaultMagnitudeDivider : e.MaxMagnitudeCollision;
        return e.AudioClip;
    }
    divider = DefaultMagnitudeDivider;
    return DefaultCollisionClip;
}

AudioClipPtr VehicleSFX::GetClipForFriction(int layer, float magnitude) const {
    // Same first-match rule and half-open ranges as for impacts, without a divider because scrape
    // volume comes from speed and time.
    for (const ColissionEvent& e : FrictionEvents)
        if (MaskExtentions::LayerInMask(e.CollisionMask, layer) && magnitude >= e.MinMagnitudeCollision &&
            magnitude < e.MaxMagnitudeCollision)
            return e.AudioClip;
    return DefaultFrictionClip;
}

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const Collision& collision) {
    if (!vehicle || !vehicle->VehicleIsVisible() || !IsUsable(OtherEffectsSource)) return;
    GameObject* other = collision.gameObject();
    int layer = other ? other->layer() : 0;
    float now = Time::time();
    // The interval is shared by contacts with any object, and is checked after visibility so that
    // an unseen hit does not use it up.
    if (now - run_.LastCollisionTime < MinTimeBetweenCollisions) return;
    run_.LastCollisionTime = now;
    Rigidbody* otherBody = collision.rigidbody.get();
    Vector3 own = vehicle->RB() ? vehicle->RB()->velocity() : Vector3::zero();
    float magnitude =
        otherBody ? (own - otherBody->velocity()).magnitude() : collision.relativeVelocity.magnitude();
    float divider = DefaultMagnitudeDivider;
    AudioClipPtr clip = GetClipForCollision(layer, magnitude, divider);
    OtherEffectsSource->PlayOneShot(clip, CollisionVolume(magnitude, divider));
}

void VehicleSFX::PlayCollisionStayAction(VehicleController* vehicle, const Collision& collision) {
    if (!_Vehicle || _Vehicle->CurrentSpeed() < kMinScrapeSpeed) return;
    if (Rigidbody* other = collision.rigidbody.get()) {
        Vector3 own = vehicle && vehicle->RB() ? vehicle->RB()->velocity() : Vector3::zero();
        // A body travelling with the vehicle does not count as scraping: a difference of 4 m/s
        // gives 16 and is ignored, 6 m/s gives 36 and is heard.
        if (Vector3::SqrMagnitude(other->velocity() - own) <= kMinSqrScrapeRelativeSpeed) return;
    }
    PlayFrictionSound(collision, collision.relativeVelocity.magnitude());
}

void VehicleSFX::PlayFrictionSound(const Collision& collision, float magnitude) {
    if (!_Vehicle || _Vehicle->CurrentSpeed() < kMinScrapeSpeed || !IsUsable(FrictionEffectSourceRef)) return;
    Collider* collider = collision.collider.get();
    int layer = collider ? collider->gameObject()->layer() : 0;
    run_.CurrentFrictionClip = GetClipForFriction(layer, magnitude);
    // One loop per clip: surfaces that map to different clips can sound together, while repeated
    // contacts with the same clip reuse its source.
    auto it = run_.FrictionSounds.find(run_.CurrentFrictionClip.get());
    if (it == run_.FrictionSounds.end()) {
        AudioSource* source = AddSourceLike(*FrictionEffectSourceRef);
        source->SetClip(run_.CurrentFrictionClip);
        it = run_.FrictionSounds.emplace(run_.CurrentFrictionClip.get(), FrictionSoundData{source, 0.0f})
                 .first;
    }
    FrictionSoundData& data = it->second;
    if (data.Source && !data.Source->isPlaying()) data.Source->Play();
    // Each contact restarts the fade window; once contacts cease, UpdateFrictions lets the loop
    // run out.
    data.LastFrictionTime = Time::time();
}

void VehicleSFX::UpdateFrictions() {
    if (!_Vehicle) return;
    float speedFactor = std::clamp(_Vehicle->CurrentSpeed() / kFullSpeedSound, 0.0f, 1.0f);
    float pitch = kScrapeMinPitch + kScrapePitchRange * speedFactor;
    float now = Time::time();
    for (auto& [clip, data] : run_.FrictionSounds) {
        AudioSource* source = data.Source.get();
        if (!source || !source->isPlaying()) continue;
        float elapsed = now - data.LastFrictionTime;
        // This test comes before FrictionVolume, whose fade term would turn negative past the
        // window.
        if (elapsed > PlayFrictionTime) {
            source->pitch = 0.0f;
            source->volume = 0.0f;
            source->Stop();
            continue;
        }
        source->pitch = pitch;
        source->volume = FrictionVolume(_Vehicle->CurrentSpeed(), elapsed, PlayFrictionTime);
    }
}

// ---- rules ----------------------------------------------------------------------------------------

float VehicleSFX::TyreLevel(float slip, float speed, bool& skid) {
    // Below the limit the level is speed over 30, so 15 m/s gives 0.5; a slip of 0.9 switches to
    // the skid clip at 0.9 - 0.5 = 0.4 whatever the speed.
    skid = slip >= kSkidSlip;
    return skid ? std::clamp(slip - kSkidLevelOffset, 0.0f, 1.0f)
                : std::clamp(speed / kFullSpeedSound, 0.0f, 1.0f);
}

float VehicleSFX::CollisionVolume(float magnitude, float divider) {
    // The cap means impacts of 40 m/s and above are at full volume even in a range up to 60; 20
    // m/s there gives 20 / 40 = 0.5.
    return std::clamp(magnitude / std::clamp(divider, 0.0f, kMaxCollisionDivider), 0.0f, 1.0f);
}

// A linear fade to silence over the play window, scaled by speed.
float VehicleSFX::FrictionVolume(float speed, float elapsed, float playTime) {
    // Example: 15 m/s halfway through the window gives 0.5 * 0.5 = 0.25.
    return std::clamp(speed / kFullSpeedSound, 0.0f, 1.0f) * (1.0f - elapsed / playTime);
}

// ---- listener and glass ----------------------------------------------------------------------------

void VehicleSFX::AddStudioListiner() {
    if (!FindVehicle()) return;
    // A listener removed earlier in this frame (rebinding the same car) is on its way out: take a new one.
    AudioListener* listener = nullptr;
    for (AudioListener* l : _Vehicle->GetComponents<AudioListener>())
        if (!l->pendingDestroy()) listener = l;
    if (!listener) listener = _Vehicle->gameObject()->AddComponent<AudioListener>();
    listener->SetEnabled(true);
}

void VehicleSFX::RemoveStudioListiner() {
    if (!FindVehicle()) return;
    // The removed listener can still be found for the rest of the frame, which is why
    // AddStudioListiner skips those pending destruction.
    if (auto* listener = _Vehicle->GetComponent<AudioListener>()) Destroy(listener);
}

void VehicleSFX::PlayGlassShards(GlassShardsType shardsType, Vector3 position) {
    const AudioClipPtr* clip = nullptr;
    float* last = nullptr;
    switch (shardsType) {
    case GlassShardsType::Easy:
        clip = &EasyShardsClip, last = &run_.EasyLastPlayTime;
        break;
    case GlassShardsType::Medium:
        clip = &MediumShardsClip, last = &run_.MediumLastPlayTime;
        break;
    case GlassShardsType::Hard:
        clip = &HardShardsClip, last = &run_.HardLastPlayTime;
        break;
    default:
        return;
    }
    // Real time keeps the cooldown the same length when game time is slowed or paused.
    float now = Time::realtimeSinceStartup();
    // Two panes of one type breaking 0.2 s apart give one sound; panes of two types have separate
    // timers and give two.
    if (now - *last <= kShardsCooldown) return;
    AudioSource::PlayClipAtPoint(*clip, position);
    *last = now;
}

void VehicleSFX::Fields(FieldSet<VehicleSFX>& f) {
    f.Add("LowSuspensionForce", &VehicleSFX::LowSuspensionForce);
    f.Add("LowSuspensionClip", &VehicleSFX::LowSuspensionClip);
    f.Add("MediumSuspensionForce", &VehicleSFX::MediumSuspensionForce);
    f.Add("MediumSuspensionClip", &VehicleSFX::MediumSuspensionClip);
    f.Add("HighSuspensionForce", &VehicleSFX::HighSuspensionForce);
    f.Add("HighSuspensionClip", &VehicleSFX::HighSuspensionClip);
    f.Add("MinTimeBetweenSuspensionSounds", &VehicleSFX::MinTimeBetweenSuspensionSounds);
    f.Add("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef);
    f.Add("GroundSounds", &VehicleSFX::GroundSounds);
    f.Add("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions);
    f.Add("DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider);
    f.Add("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip);
    f.Add("CollisionEvents", &VehicleSFX::CollisionEvents);
    f.Add("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef);
    f.Add("PlayFrictionTime", &VehicleSFX::PlayFrictionTime);
    f.Add("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip);
    f.Add("FrictionEvents", &VehicleSFX::FrictionEvents);
    f.Add("EasyShardsClip", &VehicleSFX::EasyShardsClip);
    f.Add("MediumShardsClip", &VehicleSFX::MediumShardsClip);
    f.Add("HardShardsClip", &VehicleSFX::HardShardsClip);
    f.Add("OtherEffectsSource", &VehicleSFX::OtherEffectsSource);
}

CRUMPLE_REGISTER_COMPONENT(VehicleSFX)

} // namespace crumple
