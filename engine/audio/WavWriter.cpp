/*
 * Streams float frames through libsndfile, which converts them to 16-bit samples. A failed open
 * leaves the file handle null, and Write and Close then do nothing.
 */
#include "engine/audio/WavWriter.h"
#include <sndfile.h>

namespace crumple {

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels, std::string& error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = std::string("cannot write ") + path + ": " + sf_strerror(nullptr);
        return;
    }
    // Loud mixes are limited, not wrapped around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    file_ = file;
}

WavWriter::~WavWriter() {
    Close();
}

void WavWriter::Write(const float* interleaved, long frames) {
    if (!file_ || frames <= 0) return;
    // Adds the count libsndfile reports as written, so a short write does not inflate the total.
    frames_ += sf_writef_float(static_cast<SNDFILE*>(file_), interleaved, frames);
}

void WavWriter::Close() {
    if (!file_) return;
    sf_close(static_cast<SNDFILE*>(file_));
    // Lets the destructor call Close again after an explicit one.
    file_ = nullptr;
}

} // namespace crumple
