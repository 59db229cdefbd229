#pragma once
// The live sources and listeners and the fire-and-forget sounds played at a point, kept by the audio system
// so mixing never scans the scene. Components join in OnEnable and leave in OnDisable (or when destroyed);
// they hold the registry weakly, so either side may go first.
#include "engine/core/Vector3.h"
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace crumple {

class AudioClip;
class AudioListener;
class AudioSource;

// A component's membership: empty again in a copy, so a clone joins on its own.
struct AudioLink {
    std::weak_ptr<class AudioRegistry> registry;
    AudioLink() = default;
    AudioLink(const AudioLink&) {}
    AudioLink& operator=(const AudioLink&) { return *this; }
};

// One clip being played: the source's clip, a one-shot, or a clip played at a point.
struct AudioPlayback {
    std::uint64_t id = 0; // unique while the registry lives; a new id restarts a voice
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1.0f;
    double cursor = 0.0; // sample frames played
    bool active = false;
};

// A clip playing once at a fixed world point, owned by no component.
struct PointPlayback {
    AudioPlayback playback;
    Vector3 position;
};

class AudioRegistry : public std::enable_shared_from_this<AudioRegistry> {
public:
    // The registry of the running engine's audio system, or null when there is none.
    static std::shared_ptr<AudioRegistry> Find();

    template <typename T> void Join(T* item, AudioLink& link) {
        auto& list = ListOf<T>();
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
        link.registry = weak_from_this();
    }
    template <typename T> void Leave(T* item, AudioLink& link) {
        auto& list = ListOf<T>();
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
        link.registry.reset();
    }
    template <typename T> static void JoinCurrent(T* item, AudioLink& link) {
        if (link.registry.lock()) return;
        if (auto r = Find()) r->Join(item, link);
    }
    template <typename T> static void LeaveCurrent(T* item, AudioLink& link) {
        if (auto r = link.registry.lock()) r->Leave(item, link);
    }

    const std::vector<AudioSource*>& sources() const { return sources_; }
    const std::vector<AudioListener*>& listeners() const { return listeners_; }
    std::vector<PointPlayback>& pointPlaybacks() { return points_; }

    void AddPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume);
    // Ids of playbacks, unique for the registry's life (a new id restarts a voice).
    std::uint64_t NextPlaybackId() { return ++lastId_; }

private:
    template <typename T> std::vector<T*>& ListOf();

    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<PointPlayback> points_;
    std::uint64_t lastId_ = 0;
};

template <> inline std::vector<AudioSource*>& AudioRegistry::ListOf<AudioSource>() {
    return sources_;
}
template <> inline std::vector<AudioListener*>& AudioRegistry::ListOf<AudioListener>() {
    return listeners_;
}

} // namespace crumple
