#pragma once
// Writes interleaved float frames to a 16-bit PCM WAV file as they come (libsndfile).
#include <memory>
#include <string>

namespace crumple {

class WavWriter {
public:
    // Opens `path` for writing; on failure `error` says why and ok() is false.
    WavWriter(const std::string& path, int sampleRate, int channels, std::string& error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return file_ != nullptr; }
    void Write(const float* interleaved, long frames);
    long framesWritten() const { return frames_; }
    // Flushes and closes (also done by the destructor).
    void Close();

private:
    void* file_ = nullptr;
    long frames_ = 0;
};

} // namespace crumple
