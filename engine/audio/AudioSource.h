#pragma once
// A sound emitter on a scene object: one clip it plays (looping or once), any number of one-shots layered
// on top, and how it is heard (volume, pitch, 2D/3D blend, distance range, Doppler, priority). The audio
// system mixes what is playing every frame; the play position is tracked here, so a source reports
// IsPlaying the same way with every back-end, the null one included.
#include "engine/audio/AudioGroup.h"
#include "engine/audio/AudioRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace crumple {

class AudioClip;
template <typename T> class FieldSet;

class AudioSource : public Behaviour {
    CRUMPLE_COMPONENT(AudioSource)
public:
    AudioSource() = default;
    // A copy (a cloned object) has the settings, not the playing state.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Authored.
    float volume = 1.0f;       // 0..1
    float pitch = 1.0f;        // playback speed; 0 and below is silent and holds the position
    float spatialBlend = 0.0f; // 0 heard the same everywhere (2D) .. 1 placed and attenuated (3D)
    bool loop = false;
    bool playOnAwake = true;    // plays the clip whenever the source is enabled
    float minDistance = 1.0f;   // m: full volume within
    float maxDistance = 500.0f; // m: attenuation stops falling beyond
    float dopplerLevel = 1.0f;
    int priority = 128; // 0 most important .. 256 least; decides who keeps a voice when they run out
    AudioGroup group = AudioGroup::Effects;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A different clip stops what the source is playing (one-shots go on).
    void SetClip(std::shared_ptr<const AudioClip> clip);

    // Plays the clip from its start (restarts it when already playing). No clip: nothing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // The clip is playing (one-shots are not counted).
    bool isPlaying() const { return main_.active; }
    // Plays `clip` once on top of whatever plays, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Seconds into the clip.
    float time() const;
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // Plays `clip` once at a world point, 3D, independent of any object.
    static void PlayClipAtPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(FieldSet<AudioSource>& f);

    // Read and advanced by the audio system.
    using Playback = AudioPlayback;
    const Playback& mainPlayback() const { return main_; }
    std::vector<Playback>& oneShots() { return oneShots_; }
    Playback& mainPlayback() { return main_; }
    // World-space velocity from the last two mixed frames (Doppler).
    Vector3 velocity() const { return velocity_; }
    void TrackMotion(Vector3 position, float dt);
    // Velocity of a move over `dt`; a jump faster than anything drives (a teleport, a reset) counts as none.
    static Vector3 MotionVelocity(Vector3 from, Vector3 to, float dt);
    static constexpr float kMaxMotionSpeed = 150.0f; // m/s

private:
    std::uint64_t NewId();

    std::shared_ptr<const AudioClip> clip_;
    Playback main_;
    std::vector<Playback> oneShots_;
    Vector3 lastPosition_;
    Vector3 velocity_;
    bool hasLastPosition_ = false;
    std::uint64_t localIds_ = 0; // used when no audio system runs
    AudioLink link_;
};

} // namespace crumple
