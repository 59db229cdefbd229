#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace crumple {
namespace {
// Enough voices for a crowded scene; the mixer gives them to the most important sounds.
constexpr int kVoices = 48;
// OpenAL Soft resamples up to this pitch; above it a sound is played at this speed.
constexpr float kMaxPitch = 8.0f;
// One frame's render never exceeds this (the game clamps frames to 1/3 s anyway).
constexpr long kMaxRenderFrames = OpenAlBackend::kLoopbackRate;

// Our axes are left-handed with +Z ahead; OpenAL's listener looks down -Z.
void SetPosition(ALuint source, Vector3 p) {
    // Negating z turns a point 5 m ahead, (0, 0, 5), into (0, 0, -5), which is ahead for OpenAL; x
    // and y mean the same in both systems.
    alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
}
// Our 22 kHz clips are played at 48 kHz and pitched: a sinc resampler keeps their images out of the top
// octave, where OpenAL's default linear interpolation leaves them audible. -1: OpenAL's default.
int BestResampler() {
    // The resampler tokens and the name query below belong to this extension, so nothing else may
    // be asked before it is known to be present.
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return -1;
    auto name = reinterpret_cast<const ALchar* (*)(ALenum, ALsizei)>(alGetProcAddress("alGetStringiSOFT"));
    if (!name) return -1;
    int count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    int cubic = -1;
    for (int i = 0; i < count; ++i) {
        std::string n = name(AL_RESAMPLER_NAME_SOFT, i);
        for (char& ch : n)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (n.find("sinc") != std::string::npos) return i; // the shortest sinc comes first
        // Kept only as a fallback while the search for a sinc goes on; with several cubic entries
        // the last one wins.
        if (n.find("cubic") != std::string::npos) cubic = i;
    }
    return cubic;
}
} // namespace

struct OpenAlBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Runs for half-opened states too, since the factories return early on failure. The context
    // must stop being current before it is destroyed, and the device can close only once its
    // context is gone.
    ~Impl() {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl, bool loopback, Sink sink)
    : impl_(std::move(impl)), loopback_(loopback), sink_(std::move(sink)) {}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "no sound device could be opened";
        return nullptr;
    }
    // Key and value pairs ended by a zero. The source count is a request, so CreateSources still
    // counts what it really gets.
    const ALCint attributes[] = {ALC_MONO_SOURCES, kVoices, 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the sound device gave no context";
        return nullptr;
    }
    // The back-end owns the device and context from here, so a failure in CreateSources releases
    // both through the destructors.
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend(std::move(impl), false, {}));
    const ALCchar* name = alcGetString(backend->impl_->device, ALC_DEVICE_SPECIFIER);
    backend->deviceName_ = name ? name : "";
    if (!backend->CreateSources(error)) return nullptr;
    return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(Sink sink, std::string& error) {
    // The loopback device plays nowhere. Without this, OpenAL's start-up probes every sound server, which
    // starts one (PulseAudio) and has it make its folders under the player's home.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = open ? open(nullptr) : nullptr;
    if (!impl->device || !impl->renderSamples) {
        error = "the loopback device could not be opened";
        return nullptr;
    }
    // Float output: no dither, so the same frames render the same file.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kLoopbackRate,
                                 ALC_MONO_SOURCES,
                                 kVoices,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the loopback device gave no context for stereo float output";
        return nullptr;
    }
    std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend(std::move(impl), true, std::move(sink)));
    backend->deviceName_ = "loopback";
    if (!backend->CreateSources(error)) return nullptr;
    return backend;
}

bool OpenAlBackend::CreateSources(std::string& error) {
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    // Clears any error left by earlier calls, because the loop takes an error to mean that the
    // sources have run out.
    alGetError();
    int resampler = BestResampler();
    for (int i = 0; i < kVoices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // Running out early is not a failure: the pool is just smaller, and voiceCount reports its
        // real size.
        if (alGetError() != AL_NO_ERROR) break;
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        if (resampler >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
        sources_.push_back(source);
    }
    playing_.assign(sources_.size(), 0);
    if (sources_.empty()) {
        error = "OpenAL gave no sources";
        return false;
    }
    return true;
}

// The body runs before impl_ is destroyed, so the context still exists for these calls. Sources
// let go of their buffers first, as OpenAL refuses to delete a buffer that is still attached.
OpenAlBackend::~OpenAlBackend() {
    if (!impl_ || !impl_->context) return;
    for (ALuint s : sources_) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }
    if (!sources_.empty()) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (auto& [clip, entry] : buffers_)
        alDeleteBuffers(1, &entry.second);
}

unsigned OpenAlBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.second;
    // 16-bit buffers: supported everywhere, half the memory of float.
    std::vector<ALshort> pcm(clip->samples().size());
    // Clamping first keeps loud samples from overflowing 16 bits: 1.5 becomes 32767, and 0.5
    // becomes 16384.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<ALshort>(std::lround(std::clamp(clip->samples()[i], -1.0f, 1.0f) * 32767.0f));
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip->frequency());
    // Storing the shared pointer keeps the clip alive, so its address, the map key, cannot be
    // reused by another clip.
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
}

void OpenAlBackend::Update(const std::vector<VoiceParams>& voices) {
    size_t n = std::min(voices.size(), sources_.size());
    for (size_t i = 0; i < sources_.size(); ++i) {
        ALuint s = sources_[i];
        const VoiceParams* v = i < n ? &voices[i] : nullptr;
        // Sources beyond the end of the list take this path as well. Id 0 marks an idle source, so
        // no real playback may use it.
        if (!v || v->playbackId == 0 || !v->clip) {
            if (playing_[i]) alSourceStop(s);
            playing_[i] = 0;
            continue;
        }
        // These settings are applied on every update, so a sound that is already running follows
        // its emitter without restarting.
        alSourcef(s, AL_GAIN, v->gain);
        alSourcef(s, AL_PITCH, std::clamp(v->pitch, 1e-3f, kMaxPitch));
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        // The listener stays at the origin, so a non-spatial voice placed at zero is heard without
        // direction.
        SetPosition(s, v->spatial ? v->position : Vector3::zero());
        alSourcei(s, AL_LOOPING, v->loop ? AL_TRUE : AL_FALSE);
        // The same id means the sound is already running here; its offset is not applied again,
        // which would make it jump.
        if (playing_[i] == v->playbackId) continue;
        // A source must be stopped before its buffer can change. The offset is set before play, so
        // a playback that gets a voice late starts from its current position.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferFor(v->clip)));
        alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(v->offsetSeconds));
        alSourcePlay(s);
        playing_[i] = v->playbackId;
    }
}

void OpenAlBackend::Advance(double seconds) {
    if (!loopback_ || seconds <= 0.0) return;
    // Whole sample frames; the fractions carry over so long runs stay in step with game time.
    pendingFrames_ += seconds * kLoopbackRate;
    // At 144 updates a second each adds 333.33 frames: 333 are rendered, and the remainder makes
    // every third render 334. Time beyond the cap stays pending for later calls.
    long frames = std::min(static_cast<long>(pendingFrames_), kMaxRenderFrames);
    pendingFrames_ -= static_cast<double>(frames);
    if (frames <= 0) return;
    // One frame holds a left and a right sample, so 800 frames need 1600 floats.
    renderBuffer_.resize(static_cast<size_t>(frames) * kLoopbackChannels);
    impl_->renderSamples(impl_->device, renderBuffer_.data(), static_cast<ALCsizei>(frames));
    if (sink_) sink_(renderBuffer_.data(), frames);
}

} // namespace crumple
