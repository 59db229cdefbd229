#pragma once
// OpenAL Soft back-end: a pool of sources on the default sound device, or on a loopback device that renders
// into memory in step with the game's frames (recording what the player hears without a sound card).
// Gain, pitch and panning come from AudioSystem: OpenAL's own distance model and Doppler are switched off.
#include "engine/audio/AudioBackend.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace crumple {

class OpenAlBackend final : public AudioBackend {
public:
    // Rendered stereo float frames (left, right interleaved), handed over as each frame's time passes.
    using Sink = std::function<void(const float* interleaved, long frames)>;

    static constexpr int kLoopbackRate = 48000;
    static constexpr int kLoopbackChannels = 2;

    // The default sound device, or null with `error` saying why (no device, no context).
    static std::unique_ptr<OpenAlBackend> OpenDevice(std::string& error);
    // A loopback device at kLoopbackRate; every Advance renders that much time into `sink`.
    static std::unique_ptr<OpenAlBackend> OpenLoopback(Sink sink, std::string& error);

    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    const char* name() const override { return loopback_ ? "OpenAL loopback" : "OpenAL"; }
    int voiceCount() const override { return static_cast<int>(sources_.size()); }
    void Update(const std::vector<VoiceParams>& voices) override;
    void Advance(double seconds) override;
    // The device's name as OpenAL reports it.
    const std::string& deviceName() const { return deviceName_; }

private:
    struct Impl;
    explicit OpenAlBackend(std::unique_ptr<Impl> impl, bool loopback, Sink sink);
    bool CreateSources(std::string& error);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);

    std::unique_ptr<Impl> impl_;
    bool loopback_;
    Sink sink_;
    std::vector<unsigned> sources_;
    std::vector<std::uint64_t> playing_; // playback id per source
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, unsigned>> buffers_;
    std::vector<float> renderBuffer_;
    double pendingFrames_ = 0.0;
    std::string deviceName_;
};

} // namespace crumple
