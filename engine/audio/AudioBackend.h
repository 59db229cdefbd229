#pragma once
// What a sound back-end is handed each frame: a fixed set of voices, each silent or playing one clip with
// gain, pitch and a position in listener space (the mixing decisions are made by AudioSystem, so every
// back-end plays the same thing). Implementations: OpenAL Soft (a device or its loopback) and a null twin.
#include "engine/core/Vector3.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace crumple {

class AudioClip;

struct VoiceParams {
    std::uint64_t playbackId = 0; // 0: the voice is silent; a new id restarts the voice at offsetSeconds
    std::shared_ptr<const AudioClip> clip;
    float gain = 0.0f;
    float pitch = 1.0f;
    bool spatial = false; // false: centred (2D); true: panned from `position`
    Vector3 position;     // listener space, +X right, +Y up, +Z ahead, metres
    bool loop = false;
    double offsetSeconds = 0.0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual bool isNull() const { return false; }
    virtual int voiceCount() const = 0;
    // One entry per voice, every frame.
    virtual void Update(const std::vector<VoiceParams>& voices) = 0;
    // The frame's real duration has passed (a loopback back-end renders it).
    virtual void Advance(double seconds) {}
};

// Plays nothing; keeps the last frame's voices so tests can see what would have sounded.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(int voices = kDefaultVoices) : voices_(voices) {}
    static constexpr int kDefaultVoices = 32;

    const char* name() const override { return "null"; }
    bool isNull() const override { return true; }
    int voiceCount() const override { return voices_; }
    void Update(const std::vector<VoiceParams>& voices) override { last_ = voices; }
    const std::vector<VoiceParams>& lastVoices() const { return last_; }

private:
    int voices_;
    std::vector<VoiceParams> last_;
};

} // namespace crumple
