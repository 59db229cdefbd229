#pragma once
// Decoded sound: interleaved float samples in -1..1 at one sample rate. Loaded from a sound file by
// libsndfile ("@clips/engine_low.flac" in scenes and templates) or made in code (generators, tests).
#include <memory>
#include <string>
#include <vector>

namespace crumple {

class AudioClip {
public:
    AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);

    // The clip in `path`, or null with `error` saying why (unreadable, not a sound file, empty).
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path, std::string& error);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    long frames() const { return frames_; }
    // Seconds at pitch 1.
    double length() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::string name_;
    int frequency_;
    int channels_;
    long frames_;
    std::vector<float> samples_;
};

} // namespace crumple
