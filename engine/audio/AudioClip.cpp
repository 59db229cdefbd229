/*
 * Decodes a sound file into interleaved float samples and registers that loader for clip assets.
 * The loader checks the header before it allocates anything, reads all frames in one go and passes
 * them to the constructor, which forces its values into range. On failure it returns null and sets
 * `error` to a phrase such as "is cut short", meant to follow the name of the file.
 */
#include "engine/audio/AudioClip.h"
#include "engine/scene/FieldCodec.h"
#include <algorithm>
#include <filesystem>
#include <sndfile.h>

namespace crumple {
namespace {
// Longer clips are authoring mistakes (music does not go through this path) and would eat memory.
constexpr double kMaxClipSeconds = 120.0;
constexpr int kMaxChannels = 2;

// The value is of no interest; initialising it runs the registration at program start-up.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterAssetLoader<AudioClip>(&AudioClip::LoadFromFile);
    return true;
}();
} // namespace

// The initialisers run in the header's declaration order: `frames_` needs `channels_` already set,
// and must read the size before `samples` is moved from.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)), frequency_(std::max(frequency, 1)), channels_(std::clamp(channels, 1, 2)),
      frames_(static_cast<long>(samples.size()) / channels_), samples_(std::move(samples)) {
    // Drops an incomplete last frame: 7 stereo samples make 3 frames, so 6 are kept.
    samples_.resize(static_cast<size_t>(frames_) * channels_);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("is not a readable sound file (") + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    // Closes the file on every return below.
    std::shared_ptr<SNDFILE> closer(file, [](SNDFILE* f) { sf_close(f); });
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0) {
        error = "has " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                " Hz; clips are mono or stereo";
        return nullptr;
    }
    // The division relies on the sample rate check above. At 48 000 Hz the limit is 5 760 000
    // frames.
    if (info.frames <= 0 || static_cast<double>(info.frames) / info.samplerate > kMaxClipSeconds) {
        error = "has " + std::to_string(info.frames) + " sample frames; a clip holds 1 frame to " +
                std::to_string(static_cast<int>(kMaxClipSeconds)) + " s";
        return nullptr;
    }
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    if (read != info.frames) {
        error =
            "is cut short (" + std::to_string(read) + " of " + std::to_string(info.frames) + " frames read)";
        return nullptr;
    }
    std::string name = std::filesystem::path(path).stem().string();
    return std::make_shared<AudioClip>(std::move(name), info.samplerate, info.channels, std::move(samples));
}

} // namespace crumple
