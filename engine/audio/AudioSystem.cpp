#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// Below this a playback is not worth a voice (-80 dB).
constexpr float kInaudibleGain = 1e-4f;
constexpr float kMinPitch = 1e-3f;
// Doppler never more than doubles or halves a pitch: a teleported car must not shriek.
constexpr float kMinDoppler = 0.5f;
constexpr float kMaxDoppler = 2.0f;
// Nearer than this a source is heard from straight ahead rather than from a jittering side.
constexpr float kMinPanDistance = 0.05f;
// Spatial blends from here on are panned; below, centred (the back-ends pan a voice fully or not at all).
constexpr float kPanFromBlend = 0.5f;
} // namespace

// How one playback is heard: its source's settings, or those of a plain 3D source for a point playback.
struct AudioSystem::Emitter {
    float volume = 1.0f;
    float pitch = 1.0f;
    float spatialBlend = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 0.0f;
    int priority = 128;
    AudioGroup group = AudioGroup::Effects;
    Vector3 position;
    Vector3 velocity;
};

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()),
      registry_(std::make_shared<AudioRegistry>()) {
    voices_.resize(backend_->voiceCount());
}

AudioSystem::~AudioSystem() {
    for (auto& v : voices_)
        v = VoiceParams{};
    backend_->Update(voices_);
}

float AudioSystem::Attenuation(float distance, float minDistance, float maxDistance) {
    float near = std::max(minDistance, 1e-3f);
    float d = std::clamp(distance, near, std::max(near, maxDistance));
    return near / d;
}

float AudioSystem::DopplerFactor(Vector3 toListener, Vector3 sourceVelocity, Vector3 listenerVelocity,
                                 float level) {
    if (level <= 0.0f) return 1.0f;
    // Speeds along the line from source to listener, kept below the speed of sound.
    float limit = kSpeedOfSound * 0.9f;
    float source = std::clamp(Vector3::Dot(sourceVelocity, toListener) * level, -limit, limit);
    float listener = std::clamp(Vector3::Dot(listenerVelocity, toListener) * level, -limit, limit);
    return std::clamp((kSpeedOfSound - listener) / (kSpeedOfSound - source), kMinDoppler, kMaxDoppler);
}

float AudioSystem::GroupLevel(AudioGroup group) const {
    float g = group == AudioGroup::Engine ? levels_.engine : levels_.effects;
    return std::clamp(levels_.master, 0.0f, 1.0f) * std::clamp(g, 0.0f, 1.0f);
}

void AudioSystem::AfterLateUpdate() {
    Mix(Time::unscaledDeltaTime());
}

AudioSystem::ListenerPose AudioSystem::UpdateListener(float seconds) {
    ListenerPose pose;
    const auto& listeners = registry_->listeners();
    if (listeners.empty()) {
        hasListener_ = false;
        return pose;
    }
    // The listener enabled last wins: the player's car takes over from the camera, and gives back.
    Transform* t = listeners.back()->transform();
    pose.position = t->position();
    pose.rotation = t->rotation();
    if (hasListener_ && seconds > 0.0f)
        pose.velocity = AudioSource::MotionVelocity(lastListenerPosition_, pose.position, seconds);
    lastListenerPosition_ = pose.position;
    hasListener_ = true;
    return pose;
}

void AudioSystem::Mix(float seconds) {
    if (levelsSource_) levels_ = levelsSource_();
    candidates_.clear();
    if (paused_) {
        AssignVoices(); // none: every voice falls silent, and playbacks resume on fresh voices
        backend_->Update(voices_);
        backend_->Advance(seconds);
        return;
    }
    ListenerPose listener = UpdateListener(seconds);
    for (AudioSource* source : registry_->sources())
        if (source->isActiveAndEnabled()) CollectSource(*source, listener, seconds);
    CollectPoints(listener, seconds);
    AssignVoices();
    backend_->Update(voices_);
    backend_->Advance(seconds);
}

void AudioSystem::CollectSource(AudioSource& source, const ListenerPose& listener, float seconds) {
    Vector3 position = source.transform()->position();
    source.TrackMotion(position, seconds);
    Emitter e{source.volume,      source.pitch,        source.spatialBlend, source.minDistance,
              source.maxDistance, source.dopplerLevel, source.priority,     source.group,
              position,           source.velocity()};
    if (source.mainPlayback().active) AddCandidate(source.mainPlayback(), e, listener, source.loop, seconds);
    auto& shots = source.oneShots();
    for (auto& shot : shots)
        AddCandidate(shot, e, listener, false, seconds);
    std::erase_if(shots, [](const AudioPlayback& p) { return !p.active; });
}

void AudioSystem::CollectPoints(const ListenerPose& listener, float seconds) {
    auto& points = registry_->pointPlaybacks();
    for (auto& point : points) {
        Emitter e;
        e.position = point.position;
        AddCandidate(point.playback, e, listener, false, seconds);
    }
    std::erase_if(points, [](const PointPlayback& p) { return !p.playback.active; });
}

// Works out how the playback sounds this frame, then lets the frame's time pass over it.
void AudioSystem::AddCandidate(AudioPlayback& playback, const Emitter& e, const ListenerPose& listener,
                               bool loop, float seconds) {
    const AudioClip* clip = playback.clip.get();
    if (!clip || clip->frames() == 0) {
        playback.active = false;
        return;
    }
    Vector3 offset = e.position - listener.position;
    float distance = offset.magnitude();
    float blend = std::clamp(e.spatialBlend, 0.0f, 1.0f);
    float attenuation = Attenuation(distance, e.minDistance, e.maxDistance);
    float gain = std::max(e.volume, 0.0f) * playback.volumeScale * GroupLevel(e.group) *
                 (1.0f - blend + blend * attenuation);
    Vector3 toListener = distance > kMinPanDistance ? offset * (-1.0f / distance) : Vector3::zero();
    float doppler = blend > 0.0f
                        ? DopplerFactor(toListener, e.velocity, listener.velocity, e.dopplerLevel * blend)
                        : 1.0f;
    float pitch = e.pitch * doppler;

    if (gain > kInaudibleGain && pitch > kMinPitch) {
        Candidate c;
        c.params.playbackId = playback.id;
        c.params.clip = playback.clip;
        c.params.gain = gain;
        c.params.pitch = pitch;
        c.params.spatial = blend >= kPanFromBlend && distance > kMinPanDistance;
        c.params.position = Quaternion::Inverse(listener.rotation) * offset;
        c.params.loop = loop;
        c.params.offsetSeconds = playback.cursor / clip->frequency();
        c.priority = e.priority;
        c.audibility = gain;
        candidates_.push_back(std::move(c));
    }
    if (pitch <= kMinPitch) return; // a stopped tape holds its place
    playback.cursor += static_cast<double>(seconds) * clip->frequency() * pitch;
    double frames = static_cast<double>(clip->frames());
    if (playback.cursor < frames) return;
    if (loop)
        playback.cursor = std::fmod(playback.cursor, frames);
    else
        playback.active = false;
}

// The most important, then the loudest, get the voices; a playback keeps the voice it had so it is not
// restarted, and the others take the free ones.
void AudioSystem::AssignVoices() {
    audible_ = static_cast<int>(candidates_.size());
    size_t count = std::min(candidates_.size(), voices_.size());
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.audibility > b.audibility;
    });
    std::vector<bool> taken(voices_.size(), false);
    std::vector<int> slot(count, -1);
    for (size_t i = 0; i < count; ++i) {
        auto it = voiceOf_.find(candidates_[i].params.playbackId);
        if (it != voiceOf_.end() && it->second < static_cast<int>(voices_.size()) && !taken[it->second]) {
            slot[i] = it->second;
            taken[it->second] = true;
        }
    }
    size_t free = 0;
    std::map<std::uint64_t, int> next;
    for (size_t i = 0; i < count; ++i) {
        if (slot[i] < 0) {
            while (taken[free])
                ++free;
            slot[i] = static_cast<int>(free);
            taken[free] = true;
        }
        next[candidates_[i].params.playbackId] = slot[i];
    }
    for (size_t v = 0; v < voices_.size(); ++v)
        if (!taken[v]) voices_[v] = VoiceParams{};
    for (size_t i = 0; i < count; ++i)
        voices_[slot[i]] = std::move(candidates_[i].params);
    voiceOf_ = std::move(next);
    voiced_ = static_cast<int>(count);
}

} // namespace crumple
