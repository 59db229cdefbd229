#pragma once
// The audio plug-in of the player loop. After the late frame it mixes what the scene plays: for every
// playing clip of every enabled source (and every clip played at a point) it works out the gain (volume,
// volume settings, distance attenuation blended by the spatial blend), the pitch (with Doppler) and the
// position in listener space; then it gives the back-end's voices to the most important and loudest of
// them (the rest keep their play position silently, so 20 noisy cars never run out of voices) and lets
// the frame's real time pass.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/EngineSystem.h"
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace crumple {

class Engine;

// Volume settings, 0..1 each; a source follows master × its group's level.
struct AudioLevels {
    float master = 1.0f;
    float engine = 1.0f;
    float effects = 1.0f;
};

class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    static constexpr float kSpeedOfSound = 343.0f; // m/s, for Doppler

    const std::shared_ptr<AudioRegistry>& registry() const { return registry_; }
    AudioBackend& backend() { return *backend_; }

    void SetLevels(AudioLevels levels) { levels_ = levels; }
    AudioLevels levels() const { return levels_; }
    // Asked once per frame for the volume settings (the key-value store in the game); null: keep SetLevels.
    void SetLevelsSource(std::function<AudioLevels()> source) { levelsSource_ = std::move(source); }

    // Sources and listeners join when enabled: add this system before loading scenes.
    void AfterLateUpdate() override;
    // While the game is paused every playback holds where it is and the back-end plays silence.
    void OnPauseChanged(bool paused) override { paused_ = paused; }
    bool paused() const { return paused_; }
    // One mix of `seconds` of real time (AfterLateUpdate does this with the frame's unscaled time).
    void Mix(float seconds);

    // 3D gain factor at `distance` for a source's distance range (1 within minDistance, then 1/d).
    static float Attenuation(float distance, float minDistance, float maxDistance);
    // Pitch factor of a source moving at `sourceVelocity` heard by a listener at `listenerVelocity`,
    // `toListener` the unit direction from source to listener.
    static float DopplerFactor(Vector3 toListener, Vector3 sourceVelocity, Vector3 listenerVelocity,
                               float level);

    // Last mix, for tests and the overlay: playbacks wanting to sound and how many got a voice.
    int audibleCount() const { return audible_; }
    int voicedCount() const { return voiced_; }

private:
    struct Candidate {
        VoiceParams params;
        int priority;
        float audibility;
    };
    struct ListenerPose {
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
        Vector3 velocity;
    };

    ListenerPose UpdateListener(float seconds);
    struct Emitter;
    void CollectSource(AudioSource& source, const ListenerPose& listener, float seconds);
    void CollectPoints(const ListenerPose& listener, float seconds);
    void AddCandidate(AudioPlayback& playback, const Emitter& emitter, const ListenerPose& listener,
                      bool loop, float seconds);
    float GroupLevel(AudioGroup group) const;
    void AssignVoices();

    std::unique_ptr<AudioBackend> backend_;
    std::shared_ptr<AudioRegistry> registry_;
    AudioLevels levels_;
    std::function<AudioLevels()> levelsSource_;
    std::vector<Candidate> candidates_;
    std::vector<VoiceParams> voices_;
    std::map<std::uint64_t, int> voiceOf_; // playback id -> voice index, from the last mix
    Vector3 lastListenerPosition_;
    bool hasListener_ = false;
    bool paused_ = false;
    int audible_ = 0;
    int voiced_ = 0;
};

} // namespace crumple
