// A sound clip file: whatever libsndfile makes of the bytes must become a usable clip or a clean error.
#include "engine/audio/AudioClip.h"
#include "fuzz/LoaderFuzz.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace crumple;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path file =
        fs::temp_directory_path() / ("crumple-clip-fuzz-" + std::to_string(::getpid()) + ".flac");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << fuzz::Text(data, size);
    std::string error;
    auto clip = AudioClip::LoadFromFile(file.string(), error);
    if (clip && clip->length() < 0.0) __builtin_trap();
    return 0;
}
