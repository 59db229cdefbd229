/*
 * Holds what one emitter is playing: a main playback and a list of one-shots. Starting a sound
 * only records a playback with a new id; the audio system picks it up at its next mix, moves its
 * cursor and clears its active flag at the end. The source is in the registry from enable to
 * disable, and disabling it also discards its playbacks.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"

namespace crumple {

// Playbacks, motion history and the registry link are left out on purpose, so a copy starts silent
// and joins the registry by itself when enabled.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other), volume(other.volume), pitch(other.pitch), spatialBlend(other.spatialBlend),
      loop(other.loop), playOnAwake(other.playOnAwake), minDistance(other.minDistance),
      maxDistance(other.maxDistance), dopplerLevel(other.dopplerLevel), priority(other.priority),
      group(other.group), clip_(other.clip_) {}

AudioSource::~AudioSource() {
    AudioRegistry::LeaveCurrent(this, link_);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    clip_ = std::move(clip);
    // The old playback holds its own pointer to the previous clip, so it has to be cleared or that
    // clip would go on sounding.
    main_ = Playback{};
}

std::uint64_t AudioSource::NewId() {
    if (auto registry = link_.registry.lock()) return registry->NextPlaybackId();
    if (auto registry = AudioRegistry::Find()) return registry->NextPlaybackId();
    // Local numbers are unique only within this source, so they serve only when no registry can be
    // found.
    return ++localIds_;
}

void AudioSource::Play() {
    if (!clip_) return;
    // The new id is what makes a voice start over, even when the clip is the same.
    main_ = Playback{NewId(), clip_, 1.0f, 0.0, true};
}

void AudioSource::Stop() {
    main_ = Playback{};
    oneShots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    oneShots_.push_back(Playback{NewId(), std::move(clip), volumeScale, 0.0, true});
}

float AudioSource::time() const {
    if (!main_.active || !main_.clip) return 0.0f;
    return static_cast<float>(main_.cursor / main_.clip->frequency());
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume) {
    if (!clip) return;
    if (auto registry = AudioRegistry::Find()) registry->AddPoint(std::move(clip), position, volume);
}

Vector3 AudioSource::MotionVelocity(Vector3 from, Vector3 to, float dt) {
    if (dt <= 0.0f) return Vector3::zero();
    Vector3 v = (to - from) / dt;
    // Compares squares to avoid a root. A 10 m jump in 0.02 s is 500 m/s, over the limit of 150,
    // and gives zero; 1 m in the same time is 50 m/s and is kept.
    return Vector3::SqrMagnitude(v) > kMaxMotionSpeed * kMaxMotionSpeed ? Vector3::zero() : v;
}

void AudioSource::TrackMotion(Vector3 position, float dt) {
    velocity_ = hasLastPosition_ ? MotionVelocity(lastPosition_, position, dt) : Vector3::zero();
    lastPosition_ = position;
    hasLastPosition_ = true;
}

void AudioSource::OnEnable() {
    AudioRegistry::JoinCurrent(this, link_);
    // Forgets the old position, so a move made while disabled is not taken for speed on the first
    // frame.
    hasLastPosition_ = false;
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
    AudioRegistry::LeaveCurrent(this, link_);
}

void AudioSource::Fields(FieldSet<AudioSource>& f) {
    f.Add("clip", &AudioSource::clip_);
    f.Add("volume", &AudioSource::volume);
    f.Add("pitch", &AudioSource::pitch);
    f.Add("spatialBlend", &AudioSource::spatialBlend);
    f.Add("loop", &AudioSource::loop);
    f.Add("playOnAwake", &AudioSource::playOnAwake);
    f.Add("minDistance", &AudioSource::minDistance);
    f.Add("maxDistance", &AudioSource::maxDistance);
    f.Add("dopplerLevel", &AudioSource::dopplerLevel);
    f.Add("priority", &AudioSource::priority);
    f.Add("group", &AudioSource::group);
}

CRUMPLE_REGISTER_COMPONENT(AudioSource)
CRUMPLE_REGISTER_ENUM(AudioGroup, {"Effects", AudioGroup::Effects}, {"Engine", AudioGroup::Engine})

} // namespace crumple
