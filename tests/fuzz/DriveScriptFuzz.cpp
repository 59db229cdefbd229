// A --drive file: parsed, then sampled across and beyond its timeline.
#include "fuzz/LoaderFuzz.h"
#include "game/RunHarness/DriveScript.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = DriveScript::Parse(fuzz::Text(data, size), "fuzz.json", error);
    if (!script) return 0;
    for (double t : {-1.0, 0.0, 0.5, 3.0, 1e9})
        (void)script->At(t);
    return 0;
}
