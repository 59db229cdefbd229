// The saved preferences: written where the store reads them, loaded, then saved and loaded again.
#include "engine/platform/KeyValueStore.h"
#include "fuzz/LoaderFuzz.h"
#include <fstream>
#include <unistd.h>

using namespace crumple;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("crumple-prefs-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / KeyValueStore::kFileName;
    std::ofstream(file, std::ios::binary) << fuzz::Text(data, size);
    KeyValueStore store(file);
    store.SetInt("CameraIndex0", 1);
    KeyValueStore again(file);
    if (again.GetInt("CameraIndex0") != 1) __builtin_trap(); // what was saved must read back
    return 0;
}
