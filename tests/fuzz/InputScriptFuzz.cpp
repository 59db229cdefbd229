// A --input file of device events.
#include "engine/input/ScriptedInput.h"
#include "fuzz/LoaderFuzz.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)ScriptedInput::Parse(fuzz::Text(data, size), "fuzz.json");
    return 0;
}
