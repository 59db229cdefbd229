// The input bindings file.
#include "engine/input/InputBindings.h"
#include "fuzz/LoaderFuzz.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)InputBindings::Parse(fuzz::Text(data, size), "fuzz.json");
    // The parse result is dropped, so a rejected input ends like an accepted one.
    return 0;
}
